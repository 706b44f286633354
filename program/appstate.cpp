/*
 * Holds the one program state, built on the first call of app(), and resets test person records to
 * defaults.
 */
#include "appstate.h"
#include "today.h"

#include <QDate>

ProgramState& app()
{
    static ProgramState state;
    return state;
}

void DoResetPerson(TestPersonRecord& p)
{
    p = TestPersonRecord();
    const QDate today = tessutil::today();
    p.testDay = today.day();
    p.testMonth = today.month();
    p.testYear = today.year();
    p.inpatientStatus = 1;
}
