#pragma once
// Program-wide values of KESTRIN.

#include "database.h"
#include "kestrin_q.h"
#include "records.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <array>

class QWidget;
class QPushButton;

enum Screen { StartScreen = 0, RegistrationScreen = 1, EarlierTestsScreen = 2 };

// The shared push buttons, created once as children of the main window.
constexpr int kFirstButtonId = 90;
constexpr int kButtonCount = 5;
// Slots of the per-screen child windows (edit fields, drop-down list, list).
constexpr int kChildWindowSlots = 20;

// The background colour of the main window: a light sand colour.
inline QColor backgroundColour()
{
    return QColor(232, 217, 187);
}

// The test library's entry, as the screens call it.
using TestRunEntry = int (*)(QWidget*, void*, int, int, const TestPersonRecord*, SQLHENV, SQLHDBC);

struct ProgramState {
    QWidget* mainWindow = nullptr;
    int currentScreen = StartScreen;
    int screenWidth = 0;
    int screenHeight = 0;
    QString startDirectory;
    TestPersonRecord currentPerson;
    DbConnection connection;
    int sortColumn = 9; // earlier-tests list: ID
    bool sortDescending = true;

    QFont interfaceFont; // "MS Sans Serif", height 16
    QFont listFont;      // "Arial", height 16
    std::array<QPointer<QPushButton>, kButtonCount> buttons{};
    std::array<QPointer<QWidget>, kChildWindowSlots> childWindows{};

    int rememberedRow = 0;           // earlier-tests list: the row last acted on
    bool registrationVisible = true; // false while an on-screen run has the main window
    bool systemBeep = true;          // the system warning beep (off on the registration screen)
    int warningBeeps = 0;            // warning beeps sounded by the registration's key filter
    TestRunEntry testRunEntry = &DoVelq_q; // the test library's entry
};

ProgramState& app();

// The shared button with the given id (90 to 94).
QPushButton* sharedButton(int id);

// Resets the current test person: every field 0 or empty, the test date today and the
// inpatient status 1.
void DoResetPerson();
