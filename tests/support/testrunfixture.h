#pragma once
// A run object on a test database's connection, as an entry of the test library builds it,
// for tests that call the library's inner routines (include only with kestrin_q_testing).

#include "runstate.h"
#include "testenv.h"

inline TestRunState runOn(const TestDatabase& db)
{
    TestRunState run;
    run.env = db.env();
    run.dbc = db.dbc();
    return run;
}
