#include "datastore.h"
#include "odbc.h"
#include "qstrings.h"
#include "runstate.h"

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
