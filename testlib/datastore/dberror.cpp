#include "datastore.h"
#include "odbc.h"
#include "runstate.h"
#include "qstrings.h"

#include <QDialog>

int DoDbErrorBox(SQLHSTMT stmt)
{
    const TestRunState& rs = runState();
    QString text = db::firstDiagnostic(rs.env, rs.dbc, stmt).message;
    if (text.isEmpty())
        text = qStr(StrDbErrorFallback);
    QWidget* owner = runMessageOwner();
    qMessage(owner, text);
    return 0;
}
