#pragma once
// The scoring context of the program (include only in its code; the export scores with it):
// the program's connection; a failed norm lookup shows the result's name and then the
// program's database error box, both owned by the main window.

#include "appstate.h"
#include "dberrorbox.h"
#include "pstrings.h"
#include "scoring.h"

inline ScoringContext programScoringContext(QWidget* mainWindow, const DbConnection& connection)
{
    return {
        connection.env, connection.dbc,
        [mainWindow](const char*, const QString& resultName) { pMessage(mainWindow, resultName); },
        [mainWindow, connection](const char*, SQLHSTMT stmt) {
            DoShowDbError(mainWindow, dbFailure(connection, stmt));
        }};
}

// The same with the program's own main window and connection.
inline ScoringContext programScoringContext()
{
    return programScoringContext(app().mainWindow, app().connection);
}
