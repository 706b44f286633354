// The reconnection of a run's connection before the login and the store of a run.
#include "datastore.h"
#include "odbc.h"
#include "revive.h"

#include <QDir>

DbResult reviveRunConnection(const DbConnection& c)
{
    QString failure;
    if (db::reviveConnection(c.env, c.dbc, QDir::currentPath(), &failure) == db::Revival::Failed)
        return DbResult{0, true, failure};
    return DbResult{1};
}
