#include "database.h"

#include "dbconnect.h"
#include "installsettings.h"
#include "odbc.h"
#include "programaudit.h"
#include "pstrings.h"
#include "revive.h"
#include "schemaupgrade.h"

#include <QDir>
#include <QFileInfo>

// The refusal of a value that the configured driver cannot be given as one value: the message
// names the folder or the setting, never a setting's value.
static QString uncarriedValueText(ConnectionValue refused, const QString& databasePath)
{
    QString text;
    switch (refused) {
    case ConnectionValue::None:
        break;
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
    return text;
}

DbResult DoConnect(DbConnection& connection, const QString& databasePath, const QString& user,
                   const QString& password, const QString& workgroupPath)
{
    InstallSettings settings{readInstallSettings().connectionTemplate, user, password};
    const db::InstallConnectResult result =
        db::openInstallConnection(settings, databasePath, workgroupPath, &connection.env,
                                  &connection.dbc, SQL_DRIVER_COMPLETE);
    settings.password.fill(u'\0');
    if (result.refused != ConnectionValue::None)
        return {0, true, uncarriedValueText(result.refused, databasePath)};
    if (!db::fetched(result.rc)) {
        DbResult failed = dbFailure(connection, SQL_NULL_HSTMT);
        // A server without room for this workstation: in Danish what that means, then the
        // server's words.
        if (db::serverFull(failed.message))
            failed.message = pStr(5145) + QStringLiteral("\n\n") + failed.message;
        return failed;
    }
    return checkDatabase(connection);
}

DbResult checkDatabase(const DbConnection& connection)
{
    // Each table must answer, and the database must take a write: a file that is not a
    // database, a missing table, a locked or read-only database is found here, before any
    // test is given, rather than when a completed test is to be stored. Each table gives
    // one row at most, so the check costs the same however large the register has grown.
    static const char* const probes[] = {
        "SELECT 1 FROM PERSONALDATA LIMIT 1",    "SELECT 1 FROM PASECDATA LIMIT 1",
        "SELECT 1 FROM NORMER LIMIT 1",          "SELECT 1 FROM SEC LIMIT 1",
        "SELECT 1 FROM PERSONIDCOUNTER LIMIT 1", "UPDATE PERSONIDCOUNTER SET LASTID = LASTID",
    };
    for (const char* sql : probes) {
        db::Statement stmt(connection.dbc);
        if (!stmt.valid())
            return dbFailure(connection, SQL_NULL_HSTMT);
        if (!db::succeeded(db::execDirect(stmt, QString::fromLatin1(sql))))
            return dbFailure(connection, stmt);
    }
    db::commit(connection.env, connection.dbc);
    return {};
}

DbResult upgradeDatabase(const DbConnection& connection)
{
    const db::SchemaResult r = db::upgradeSchema(connection.env, connection.dbc, {});
    if (r.ok)
        return {};
    return {0, true, withDatabaseAnswer(pStr(5176), r.diagnostic.message)};
}

DbResult restoreConnection(const DbConnection& connection, const QString& startDirectory)
{
    QString failure;
    if (db::reviveConnection(connection.env, connection.dbc, startDirectory, &failure) !=
        db::Revival::Failed)
        return {};
    // In Danish what it means for the user, then the driver's own words.
    return {0, true, db::refusedConnectionText(failure, pStr(5145), pStr(5144))};
}

void disconnectDatabase(DbConnection& connection)
{
    db::closeConnection(&connection.env, &connection.dbc);
}
