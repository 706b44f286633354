#include "datastore.h"
#include "odbc.h"
#include "qstrings.h"
#include "revive.h"
#include "runstate.h"

#include <QDir>

int showDbErrorText(const QString& driverText)
{
    qMessage(runMessageOwner(), driverText.isEmpty() ? qStr(StrDbErrorFallback) : driverText);
    return 0;
}

int DoDbErrorBox(SQLHSTMT stmt)
{
    const TestRunState& rs = runState();
    return showDbErrorText(db::firstDiagnostic(rs.env, rs.dbc, stmt).message);
}

int DoReviveConnection()
{
    const TestRunState& rs = runState();
    QString failure;
    if (db::reviveConnection(rs.env, rs.dbc, QDir::currentPath(), &failure) == db::Revival::Failed)
        return showDbErrorText(failure);
    return 1;
}
