/*
 * Turns ODBC diagnostics and the outcome of a reconnection into DbResult values, so that callers
 * receive the driver's text along with the code.
 */
#include "datastore.h"
#include "odbc.h"
#include "revive.h"

#include <QDir>

DbResult dbFailure(const RunConnection& c, SQLHSTMT stmt)
{
    return DbResult::failure(db::firstDiagnostic(c.env, c.dbc, stmt).message);
}

DbResult reviveRunConnection(const RunConnection& c)
{
    QString failure;
    // Only Failed is an error; any other outcome counts as a working connection.
    if (db::reviveConnection(c.env, c.dbc, QDir::currentPath(), &failure) == db::Revival::Failed)
        return DbResult::failure(failure);
    return DbResult::of(1);
}
