#pragma once
// The scoring context of the test library (include only in its code): the run's connection;
// a failed norm lookup shows the result's name and then the database error box, both owned
// by the test-run window.

#include "datastore.h"
#include "qstrings.h"
#include "runstate.h"
#include "scoring.h"

inline ScoringContext testLibraryScoringContext()
{
    const TestRunState& rs = runState();
    return {rs.env, rs.dbc,
            [](const char*, const QString& resultName) { qMessage(runMessageOwner(), resultName); },
            [](const char*, SQLHSTMT stmt) { DoDbErrorBox(stmt); }};
}
