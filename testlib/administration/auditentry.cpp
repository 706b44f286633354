// The audit exports DoLoggedInLeader and DoAuditAction.
#include "datastore.h"
#include "dbfailure.h"
#include "kestrin_q.h"
#include "messagebox.h"
#include "qstrings.h"

QString DoLoggedInLeader()
{
    return loggedInLeader();
}

// Returns 1 once the audit row is written and 0 when it is not, by which time the reason has been
// shown. An empty refusal shows the failure text alone; otherwise that text follows the refusal
// after a blank line.
int DoAuditAction(QWidget* parentWindow, SQLHENV environment, SQLHDBC connection,
                  db::AuditAction action, int personId, const QString& detail,
                  const QString& refusal)
{
    const DbResult written =
        appendAuditRow(DbConnection{environment, connection}, action, personId, detail);
    if (!written.hasMessage)
        return 1;
    if (refusal.isEmpty())
        qMessage(parentWindow, written.message, tessutil::MsgIconWarning);
    else
        showAuditRefusal(parentWindow, refusal, written);
    return 0;
}
