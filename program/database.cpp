#include "database.h"

#include "appstate.h"
#include "dbconnect.h"
#include "installsettings.h"
#include "odbc.h"
#include "pstrings.h"
#include "revive.h"

#include <QDir>
#include <QFileInfo>

int DoShowDbError(SQLHSTMT stmt)
{
    const db::Diagnostic d = db::firstDiagnostic(app().env, app().dbc, stmt);
    pMessage(app().mainWindow, d.message);
    return 0;
}

// The refusal of a value that the configured driver cannot be given as one value: the message
// names the folder or the setting, never a setting's value.
static void showUncarriedValue(ConnectionValue refused, const QString& databasePath)
{
    QString text;
    switch (refused) {
    case ConnectionValue::None:
        return;
    case ConnectionValue::Database:
    case ConnectionValue::Workgroup:
        text = pStr(5008).replace(QStringLiteral("%s"),
                                  QDir::toNativeSeparators(QFileInfo(databasePath).absolutePath()));
        break;
    case ConnectionValue::User:
        text = pStr(5007).replace(QStringLiteral("%s"), QStringLiteral("DatabaseUser"));
        break;
    case ConnectionValue::Password:
        text = pStr(5007).replace(QStringLiteral("%s"), QStringLiteral("DatabasePassword"));
        break;
    }
    pMessage(app().mainWindow, text);
}

int DoConnect(const QString& databasePath, const QString& user, const QString& password,
              const QString& workgroupPath)
{
    ProgramState& a = app();
    InstallSettings settings{readInstallSettings().connectionTemplate, user, password};
    const db::InstallConnectResult result = db::openInstallConnection(
        settings, databasePath, workgroupPath, &a.env, &a.dbc, SQL_DRIVER_COMPLETE);
    settings.password.fill(u'\0');
    if (result.refused != ConnectionValue::None) {
        showUncarriedValue(result.refused, databasePath);
        return 0;
    }
    if (!db::fetched(result.rc))
        return DoShowDbError(SQL_NULL_HSTMT);
    return DoCheckDatabase();
}

int DoCheckDatabase()
{
    // Each table must answer, and the database must take a write: a file that is not a
    // database, a missing table, a locked or read-only database is found here, before any
    // test is given, rather than when a completed test is to be stored.
    static const char* const probes[] = {
        "SELECT COUNT(*) FROM PERSONALDATA",    "SELECT COUNT(*) FROM PASECDATA",
        "SELECT COUNT(*) FROM NORMER",          "SELECT COUNT(*) FROM SEC",
        "SELECT COUNT(*) FROM PERSONIDCOUNTER", "UPDATE PERSONIDCOUNTER SET LASTID = LASTID",
    };
    for (const char* sql : probes) {
        db::Statement stmt(app().dbc);
        if (!stmt.valid())
            return DoShowDbError(SQL_NULL_HSTMT);
        if (!db::succeeded(db::execDirect(stmt, QString::fromLatin1(sql))))
            return DoShowDbError(stmt);
    }
    db::commit(app().env, app().dbc);
    return 1;
}

int DoRestoreConnection()
{
    ProgramState& a = app();
    QString failure;
    if (db::reviveConnection(a.env, a.dbc, a.startDirectory, &failure) != db::Revival::Failed)
        return 1;
    // In Danish what it means for the user, then the driver's own words for whoever mends
    // the connection.
    pMessage(a.mainWindow,
             failure.isEmpty() ? pStr(5144) : pStr(5144) + QStringLiteral("\n\n") + failure);
    return 0;
}

void DoDisconnect()
{
    db::closeConnection(&app().env, &app().dbc);
}
