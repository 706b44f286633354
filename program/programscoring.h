#pragma once
// The scoring context of the program (include only in its code; the export scores with it):
// the program's connection; a failed norm lookup shows the result's name and then the
// program's database error box, both owned by the main window.

#include "appstate.h"
#include "dberrorbox.h"
#include "pstrings.h"
#include "scoring.h"

inline ScoringContext programScoringContext()
{
    const ProgramState& a = app();
    return {a.connection.env, a.connection.dbc,
            [](const char*, const QString& resultName) { pMessage(app().mainWindow, resultName); },
            [](const char*, SQLHSTMT stmt) {
                DoShowDbError(app().mainWindow, dbFailure(app().connection, stmt));
            }};
}
