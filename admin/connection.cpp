#include "connection.h"

#include "installsettings.h"
#include "odbc.h"

#include <QDir>
#include <cstdio>

QString databasePath()
{
    return QDir::current().filePath(QStringLiteral("KESTRIN.mdb"));
}
QString workgroupPath()
{
    return QDir::current().filePath(QStringLiteral("vadiv.mdw"));
}

bool usesEmbeddedDatabase()
{
    return readInstallSettings().connectionTemplate.contains(u"SQLite", Qt::CaseInsensitive);
}

AdminConnection::~AdminConnection()
{
    if (dbc != SQL_NULL_HDBC) {
        SQLDisconnect(dbc);
        SQLFreeConnect(dbc);
    }
    if (env != SQL_NULL_HENV)
        SQLFreeEnv(env);
}

void AdminConnection::printError(SQLHSTMT stmt, const QString& what) const
{
    const db::Diagnostic d = db::firstDiagnostic(env, dbc, stmt);
    std::fprintf(stderr, "kestrin-admin: %s: %s\n", qPrintable(what),
                 d.message.isEmpty() ? "Error i databasanrop." : qPrintable(d.message));
}

bool AdminConnection::open(bool create)
{
    InstallSettings settings = readInstallSettings();
    if (create)
        settings.connectionTemplate.replace(QStringLiteral("NoCreat=1"),
                                            QStringLiteral("NoCreat=0"));
    embedded = settings.connectionTemplate.contains(u"SQLite", Qt::CaseInsensitive);
    if (SQLAllocEnv(&env) != SQL_SUCCESS || SQLAllocConnect(env, &dbc) != SQL_SUCCESS) {
        std::fprintf(stderr, "kestrin-admin: ODBC kan ikke startes\n");
        return false;
    }
    QByteArray text = formatConnectionString(settings.connectionTemplate, databasePath(),
                                             workgroupPath(), settings.user, settings.password)
                          .toUtf8();
    SQLCHAR out[2048] = {};
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                          static_cast<SQLSMALLINT>(text.size()), out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    text.fill('\0');
    if (!db::fetched(rc)) {
        printError(SQL_NULL_HSTMT, QStringLiteral("tilslutning til databasen mislykkedes"));
        return false;
    }
    return true;
}

bool AdminConnection::exec(const QString& sql)
{
    db::Statement stmt(dbc);
    if (!stmt.valid() || !db::fetched(db::execDirect(stmt, sql))) {
        printError(stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT, sql.left(60));
        return false;
    }
    return true;
}
