#pragma once
// Program-wide values of KESTRIN.

#include "records.h"

#include <QString>
#include <sql.h>

class QWidget;

enum Screen { StartScreen = 0, RegistrationScreen = 1, EarlierTestsScreen = 2 };

struct ProgramState {
    QWidget* mainWindow = nullptr;
    int currentScreen = StartScreen;
    int screenWidth = 0;
    int screenHeight = 0;
    QString startDirectory;
    TestPersonRecord currentPerson;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    int sortColumn = 9;        // earlier-tests list: ID
    bool sortDescending = true;
};

ProgramState& app();
