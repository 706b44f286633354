// The reconnection of a run's connection before the login and the store of a run.
#include "datastore.h"
#include "dbconnect.h"
#include "odbc.h"
#include "qstrings.h"
#include "revive.h"

#include <QDir>

DbResult reviveRunConnection(const DbConnection& c)
{
    QString failure;
    if (db::reviveConnection(c.env, c.dbc, QDir::currentPath(), &failure) != db::Revival::Failed)
        return DbResult{1};
    // In Danish what it means for the test leader (a server without room for this
    // workstation, or one that cannot be reached), then the driver's words.
    return DbResult{
        0, true,
        db::refusedConnectionText(failure, qStr(StrServerFull), qStr(StrConnectionBroken))};
}
