#pragma once
// What the program holds for the whole of its run: the main window, the screen size read at
// start-up, the start-up directory, the current test person, the database connection, the
// fonts and the test library's entry. The main window hands the screens what they need of
// it (ScreenContext); the export and backup dialogs read it here.

#include "database.h"
#include "kestrin_q.h"
#include "records.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// The background colour of the main window: a light sand colour.
inline QColor backgroundColour()
{
    return QColor(232, 217, 187);
}

// The test library's entry, as the screens call it.
using TestRunEntry = int (*)(QWidget*, void*, int, int, const TestPersonRecord*, SQLHENV, SQLHDBC);

struct ProgramState {
    QWidget* mainWindow = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
    QString startDirectory;
    TestPersonRecord currentPerson;
    DbConnection connection;
    bool loggedIn = false; // a test leader logged in at this start: its end is recorded

    QFont interfaceFont;                   // "MS Sans Serif", height 16
    QFont listFont;                        // "Arial", height 16
    TestRunEntry testRunEntry = &DoVelq_q; // the test library's entry
};

ProgramState& app();

// Resets a test person: every field 0 or empty, the test date today and the inpatient
// status 1.
void DoResetPerson(TestPersonRecord& person);
