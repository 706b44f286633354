// One workstation appending to the audit trail: connects with the connection string in
// AUDIT_CONNECTION and appends COUNT rows as test leader NAME, each in a transaction of its
// own. Prints the milliseconds of each append, one a line; exit code 1 at the first failure.
#include "audit.h"
#include "dbconnect.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int count = std::atoi(argv[1]);
    const QString name = QString::fromUtf8(argv[2]);
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!db::fetched(db::openConnection(qEnvironmentVariable("AUDIT_CONNECTION"), &env, &dbc))) {
        std::fprintf(stderr, "no connection: %s\n",
                     qPrintable(db::firstDiagnostic(env, dbc, SQL_NULL_HSTMT).message));
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        const db::AuditResult r =
            db::appendAudit(env, dbc, {name, db::AuditAction::ResultOpened, i + 1, name});
        if (!r.ok) {
            std::fprintf(stderr, "append %d: %s\n", i, qPrintable(r.diagnostic.message));
            db::closeConnection(&env, &dbc);
            return 1;
        }
        std::printf("%.3f\n", double(t.nsecsElapsed()) / 1e6);
    }
    db::closeConnection(&env, &dbc);
    return 0;
}
