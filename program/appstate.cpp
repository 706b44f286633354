#include "appstate.h"
#include "today.h"

#include <QDate>
#include <QPushButton>

ProgramState& app()
{
    static ProgramState state;
    return state;
}

QPushButton* sharedButton(int id)
{
    const int slot = id - kFirstButtonId;
    if (slot < 0 || slot >= kButtonCount)
        return nullptr;
    return app().buttons[static_cast<size_t>(slot)];
}

void DoResetPerson()
{
    TestPersonRecord& p = app().currentPerson;
    p = TestPersonRecord();
    const QDate today = tessutil::today();
    p.testDay = today.day();
    p.testMonth = today.month();
    p.testYear = today.year();
    p.inpatientStatus = 1;
}
