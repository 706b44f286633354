// kestrin-admin init: the database of a new installation.
#include "admincommands.h"
#include "commandline.h"
#include "connection.h"
#include "odbc.h"
#include "schema.h"

#include <QFile>
#include <cstdio>

// Whether the database already holds the register (its PERSONALDATA table answers).
static bool registerExists(AdminConnection& c)
{
    db::Statement stmt(c.dbc);
    return stmt.valid() && db::fetched(db::execDirect(stmt, "SELECT COUNT(*) FROM PERSONALDATA"));
}

static bool writeWorkgroupFile()
{
    QFile file(workgroupPath());
    if (file.exists())
        return true;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write("KESTRIN workgroup information file\n"
               "The database user and password are settings of the installation.\n");
    return file.error() == QFileDevice::NoError;
}

int adminInit()
{
    const bool embedded = usesEmbeddedDatabase();
    if (embedded && QFile::exists(databasePath())) {
        std::fprintf(stderr, "kestrin-admin: databasen %s findes allerede. Intet er ændret.\n",
                     qPrintable(databasePath()));
        return 1;
    }
    QStringList statements = schemaStatements();
    QString error;
    if (!normInsertStatements(statements, error)) {
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(error));
        return 1;
    }

    bool ok = false;
    {
        AdminConnection c;
        if (c.open(true)) {
            if (!embedded && registerExists(c)) {
                std::fprintf(stderr, "kestrin-admin: databasen har allerede tabellerne. "
                                     "Intet er ændret.\n");
                return 1;
            }
            // Everything in one transaction: a failure leaves no half-made database.
            db::setAutoCommit(c.dbc, false);
            ok = true;
            for (const QString& sql : statements)
                if (!(ok = c.exec(sql)))
                    break;
            if (ok)
                ok = db::fetched(db::commit(c.env, c.dbc));
            if (!ok)
                db::rollback(c.env, c.dbc);
            db::setAutoCommit(c.dbc, true);
        }
    }
    if (!ok) {
        if (embedded)
            QFile::remove(databasePath());
        std::fprintf(stderr, "kestrin-admin: databasen blev ikke oprettet.\n");
        return 1;
    }
    if (embedded && !writeWorkgroupFile()) {
        std::fprintf(stderr, "kestrin-admin: %s kan ikke skrives.\n", qPrintable(workgroupPath()));
        return 1;
    }
    std::printf("Databasen er oprettet: %s\n",
                embedded ? qPrintable(databasePath()) : "tabellerne i den delte database");
    return 0;
}

int initCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("init"), {},
                     QStringLiteral("Opretter installationens database (KESTRIN.mdb) og "
                                    "arbejdsgruppefil (vadiv.mdw) i denne mappe med tabellerne, "
                                    "tælleren af person-ID'er og normrækkerne."));
    if (const auto done = line.parse(args, 0, 0))
        return *done;
    return adminInit();
}
