// After the login: a run that the program left unfinished is offered for continuing.
#include "interruptedrun.h"
#include "appstate.h"
#include "kestrin_q.h"
#include "messagebox.h"
#include "pstrings.h"
#include "screens.h"

#include <QWidget>

bool offerInterruptedRun()
{
    ProgramState& a = app();
    InterruptedRun run;
    const int found = DoFindInterruptedRun(&run);
    if (found < 0) {
        pMessage(a.mainWindow, pStr(5401).arg(run.setAside), tessutil::MsgIconWarning);
        return false;
    }
    if (found == 0)
        return false;
    const QString offer =
        pStr(5400).arg(run.person.NAME, QString::number(run.item), QString::number(run.answered));
    if (pMessage(a.mainWindow, offer, tessutil::MsgYesNo | tessutil::MsgIconQuestion) !=
        tessutil::IdYes) {
        DoDiscardInterruptedRun();
        return false;
    }
    a.currentPerson = run.person;
    QWidget* window = a.mainWindow;
    hideAllButtons();
    if (run.runType == 1) // the main window is the backdrop, as for a new test
        coverScreenWithMainWindow();
    const int result = DoResumeVelq_q(window, a.connection.env, a.connection.dbc);
    reactivateMainWindow();
    DoResetPerson();
    if (result != 0)
        setupEarlierTestsScreen();
    else
        setupStartScreen();
    return true;
}
