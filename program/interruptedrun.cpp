// After the login: a run that the program left unfinished is offered for continuing.
#include "interruptedrun.h"

#include "appstate.h"
#include "dberrorbox.h"
#include "kestrin_q.h"
#include "messagebox.h"
#include "programaudit.h"
#include "pstrings.h"
#include "screen.h"

// Settles an unfinished run before other work goes on, in a fixed order: find, ask, record, act.
// NoRun lets the caller's command continue, while the other outcomes stop it. Nothing is discarded
// or continued until the audit row is written.
ResumeOutcome offerInterruptedRun(QWidget* owner, const DbConnection& connection,
                                  TestPersonRecord& person,
                                  const std::function<void(int runType)>& beforeRun)
{
    InterruptedRun run;
    const int found = DoFindInterruptedRun(&run);
    if (found < 0) {
        pMessage(owner, pStr(5401).arg(run.setAside), tessutil::MsgIconWarning);
        return ResumeOutcome::NoRun;
    }
    if (found == 0)
        return ResumeOutcome::NoRun;
    // All three values go in with one arg() call, so a "%2" inside a person's name stays as it is.
    const QString offer =
        pStr(5400).arg(run.person.NAME, QString::number(run.item), QString::number(run.answered));
    // Any answer other than Yes discards the run.
    const bool resume =
        pMessage(owner, offer, tessutil::MsgYesNo | tessutil::MsgIconQuestion) == tessutil::IdYes;
    const DbResult recorded = recordAction(
        connection, resume ? db::AuditAction::RunResumed : db::AuditAction::RunDiscarded,
        run.person.ID, interruptedRunDetail(run.runType, run.item, run.answered),
        pStr(resume ? 5173 : 5174));
    if (!DoShowDbError(owner, recorded))
        return ResumeOutcome::Refused;
    if (!resume) {
        DoDiscardInterruptedRun();
        return ResumeOutcome::NoRun;
    }
    // Set before beforeRun and the run, so both find the run's person as the current one.
    person = run.person;
    beforeRun(run.runType);
    const int result = DoResumeVelq_q(owner, connection.env, connection.dbc);
    reactivateWindow(owner);
    DoResetPerson(person);
    return result != 0 ? ResumeOutcome::EndedWithResult : ResumeOutcome::EndedWithoutResult;
}
