#include "connection.h"

#include "installsettings.h"
#include "odbc.h"

#include <QDir>
#include <QFileInfo>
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

bool settingsCarried(const InstallSettings& settings, const QString& databaseFile)
{
    const ConnectionValue refused =
        uncarriedConnectionValue(settings.connectionTemplate, databaseFile, workgroupPath(),
                                 settings.user, settings.password);
    if (refused == ConnectionValue::None)
        return true;
    if (refused == ConnectionValue::Database || refused == ConnectionValue::Workgroup)
        std::fprintf(stderr,
                     "kestrin-admin: databasen kan ikke ligge i mappen %s: databasedriveren kan "
                     "ikke modtage en mappe, hvis navn indeholder semikolon (;) eller krøllede "
                     "parenteser ({ }). Vælg en mappe uden disse tegn.\n",
                     qPrintable(QFileInfo(databaseFile).absolutePath()));
    else
        std::fprintf(stderr,
                     "kestrin-admin: indstillingen %s indeholder tegn, som databasedriveren ikke "
                     "kan modtage sikkert (semikolon, krøllede parenteser eller mellemrum først "
                     "eller sidst). Ret den med \"kestrin-admin config\".\n",
                     refused == ConnectionValue::User ? "DatabaseUser" : "DatabasePassword");
    return false;
}

bool AdminConnection::open(const QString& databaseFile)
{
    InstallSettings settings = readInstallSettings();
    const QString database = databaseFile.isEmpty() ? databasePath() : databaseFile;
    embedded = settings.connectionTemplate.contains(u"SQLite", Qt::CaseInsensitive);
    if (!settingsCarried(settings, database))
        return false;
    if (SQLAllocEnv(&env) != SQL_SUCCESS || SQLAllocConnect(env, &dbc) != SQL_SUCCESS) {
        std::fprintf(stderr, "kestrin-admin: ODBC kan ikke startes\n");
        return false;
    }
    QByteArray text = formatConnectionString(settings.connectionTemplate, database, workgroupPath(),
                                             settings.user, settings.password)
                          .toUtf8();
    settings.password.fill(u'\0');
    SQLCHAR out[2048] = {};
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                          static_cast<SQLSMALLINT>(text.size()), out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    text.fill('\0');
    std::fill(std::begin(out), std::end(out), SQLCHAR(0));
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
