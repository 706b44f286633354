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
    if (db::reviveConnection(c.env, c.dbc, QDir::currentPath(), &failure) == db::Revival::Failed)
        // A server without room for this workstation: in Danish what that means, then the
        // server's words.
        return DbResult{0, true,
                        db::serverFull(failure)
                            ? qStr(StrServerFull) + QStringLiteral("\n\n") + failure
                            : failure};
    return DbResult{1};
}
