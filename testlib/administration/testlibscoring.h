#pragma once
// The scoring context of the test library (include only in its code): the run's connection;
// a failed norm lookup shows the result's name and then the database error box, both owned
// by the run's test-run window. The run must outlive the context.

#include "dbfailure.h"
#include "qstrings.h"
#include "scoring.h"

inline ScoringContext testLibraryScoringContext(const TestRunState& run)
{
    return {run.env, run.dbc,
            [&run](const char*, const QString& resultName) {
                qMessage(runMessageOwner(run), resultName);
            },
            [&run](const char*, SQLHSTMT stmt) {
                showDbFailure(runMessageOwner(run), dbFailure(run, stmt));
            }};
}
