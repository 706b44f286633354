/*
 * Turns the results of record access into message boxes and hands the outcome back, so a caller
 * can report a failure and branch on it in one expression.
 */
#include "dbfailure.h"

#include "messagebox.h"
#include "qstrings.h"

#include <QDialog>

QWidget* runMessageOwner(const TestRunState& run)
{
    return run.runWindow.data();
}

int showDbFailure(QWidget* owner, const DbResult& result)
{
    if (result.hasMessage)
        qMessage(owner, result.message.isEmpty() ? qStr(StrDbErrorFallback) : result.message);
    if (result.noPersonId)
        qMessage(owner, StrCannotStorePerson);
    return result.value;
}

void showAuditRefusal(QWidget* owner, const QString& refusal, const DbResult& failure)
{
    qMessage(owner, refusal + QStringLiteral("\n\n") + failure.message, tessutil::MsgIconWarning);
}

bool recordResultShown(QWidget* owner, const TestRunState& run)
{
    const DbResult recorded = recordResultOpened(run);
    if (!recorded.hasMessage)
        return true;
    // The ID in the person record is named first; only when it is 0 does the ID the run was
    // started with take its place.
    const int id = run.person.ID != 0 ? run.person.ID : run.personId;
    showAuditRefusal(owner, qStr(StrResultNotRecorded).arg(id), recorded);
    return false;
}
