/*
 * Makes the tool's ODBC connection from the installation settings and turns its failures into
 * lines on standard error. open() picks the database file, lets settingsCarried() refuse values
 * the driver cannot be given, and only then connects. The two handles it fills in are what exec(),
 * printError() and scoringContext() work through, and the destructor closes them. The default
 * paths are worked out from the process's current directory at each call, so changing directory
 * changes which files are meant.
 */
#include "connection.h"

#include "adminstrings.h"
#include "dbconnect.h"
#include "installsettings.h"
#include "odbc.h"
#include "scoring.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

QString databasePath()
{
    return databaseFileIn(QDir::currentPath());
}
QString workgroupPath()
{
    return workgroupFileIn(QDir::currentPath());
}

bool usesEmbeddedDatabase()
{
    return embeddedDatabaseTemplate(readInstallSettings().connectionTemplate);
}

AdminConnection::~AdminConnection()
{
    db::closeConnection(&env, &dbc);
}

// Call this after open(), because the handles are copied as they stand now. The showDbError hook
// keeps `this`, so the connection must outlive the context.
ScoringContext AdminConnection::scoringContext(const std::function<void(const QString&)>& say) const
{
    // `say` is captured by copy: the hooks run after this function has returned, when a temporary
    // such as the one exportCommand passes is gone.
    auto lookupFailed = [say](const char* code, const QString& text) {
        say(adminText(7430).arg(QLatin1String(code), text.isEmpty() ? adminText(7000) : text));
    };
    ScoringContext context;
    context.env = env;
    context.dbc = dbc;
    context.showFetchResult = lookupFailed;
    context.showDbError = [this, lookupFailed](const char* code, SQLHSTMT stmt) {
        lookupFailed(code, db::firstDiagnostic(env, dbc, stmt).message);
    };
    return context;
}

void AdminConnection::printError(SQLHSTMT stmt, const QString& what) const
{
    const db::Diagnostic d = db::firstDiagnostic(env, dbc, stmt);
    std::fprintf(stderr, "kestrin-admin: %s: %s\n", qPrintable(what),
                 qPrintable(d.message.isEmpty() ? adminText(7000) : d.message));
}

bool settingsCarried(const InstallSettings& settings, const QString& databaseFile)
{
    const ConnectionValue refused =
        uncarriedConnectionValue(settings.connectionTemplate, databaseFile, workgroupPath(),
                                 settings.user, settings.password);
    if (refused == ConnectionValue::None)
        return true;
    if (refused == ConnectionValue::Database || refused == ConnectionValue::Workgroup)
        std::fprintf(stderr, "kestrin-admin: %s\n",
                     qPrintable(adminText(7431).arg(QFileInfo(databaseFile).absolutePath())));
    else
        std::fprintf(stderr, "kestrin-admin: %s\n",
                     qPrintable(adminText(7432).arg(refused == ConnectionValue::User
                                                        ? QStringLiteral("DatabaseUser")
                                                        : QStringLiteral("DatabasePassword"))));
    return false;
}

bool AdminConnection::open(const QString& databaseFile)
{
    InstallSettings settings = readInstallSettings();
    const QString database = databaseFile.isEmpty() ? databasePath() : databaseFile;
    embedded = embeddedDatabaseTemplate(settings.connectionTemplate);
    if (!settingsCarried(settings, database))
        return false;
    // Only an embedded database has a file to look for. The temporary file that init passes
    // already exists, though still empty, so it gets past this test.
    if (embedded && !QFileInfo::exists(database)) {
        // Run outside an installation's folder: the driver would only say it cannot connect.
        std::fprintf(stderr, "kestrin-admin: %s\n",
                     qPrintable(adminText(7433).arg(QFileInfo(database).absolutePath(),
                                                    QFileInfo(database).fileName())));
        return false;
    }
    const db::InstallConnectResult result =
        db::openInstallConnection(settings, database, workgroupPath(), &env, &dbc);
    settings.password.fill(u'\0');
    // Without both handles there is nothing to read a driver message from, so a fixed text is
    // printed.
    if (env == SQL_NULL_HENV || dbc == SQL_NULL_HDBC) {
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(adminText(7434)));
        return false;
    }
    // A failed connect leaves the handles in place, since printError() reads the reason through
    // them.
    if (!db::fetched(result.rc)) {
        printError(SQL_NULL_HSTMT, adminText(7435));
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
