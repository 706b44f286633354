/*
 * Tests a connection and, when it is broken, reconnects it on the same handle with freshly read
 * settings.
 */
#include "revive.h"

#include "dbconnect.h"
#include "installsettings.h"
#include "odbc.h"

namespace db {

bool connectionDead(SQLHENV env, SQLHDBC dbc)
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    if (fetched(rc))
        return dead == SQL_CD_TRUE;
    // A handle left unconnected by an earlier attempt that failed is no working connection.
    return firstDiagnostic(env, dbc, SQL_NULL_HSTMT).state == QLatin1String("08003");
}

static bool readsCounter(SQLHENV env, SQLHDBC dbc)
{
    bool ok = false;
    {
        // The inner scope drops the statement before the commit.
        Statement probe(dbc);
        ok = probe.valid() && fetched(execDirect(probe, "SELECT COUNT(*) FROM PERSONIDCOUNTER"));
    }
    commit(env, dbc);
    return ok;
}

Revival reviveConnection(SQLHENV env, SQLHDBC dbc, const QString& folder, QString* failure)
{
    if (dbc == SQL_NULL_HDBC)
        return Revival::Alive;
    // The second connectionDead() matters: a driver may notice the break only when the read fails.
    // A read that fails over a whole connection, for instance because the table is missing, still
    // counts as Alive.
    if (!connectionDead(env, dbc) && (readsCounter(env, dbc) || !connectionDead(env, dbc)))
        return Revival::Alive;

    InstallSettings settings = readInstallSettings();
    const InstallConnectResult result =
        reconnectInstallConnection(settings, databaseFileIn(folder), workgroupFileIn(folder), dbc);
    // Overwrites the password as soon as the attempt is over.
    settings.password.fill(u'\0');
    if (!result.connected()) {
        // A refused setting gives an empty text, since the driver has no message for it.
        if (failure)
            *failure = result.refused != ConnectionValue::None
                           ? QString()
                           : firstDiagnostic(env, dbc, SQL_NULL_HSTMT).message;
        return Revival::Failed;
    }
    setAutoCommit(dbc, true);
    return Revival::Restored;
}

} // namespace db
