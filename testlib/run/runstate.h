#pragma once
// A test run as an object: whose run it is and what has been answered (the model), the
// connection its statements run on, and its windows and drawn places (the view). An exported
// entry builds one run and hands it by reference to the test-run window, the login, the
// person dialog, the result page, the keyboard filter, the recovery file and the record
// access; nothing else in the library holds a run.

#include "dbresult.h"
#include "doublekeying.h"
#include "records.h"
#include "responseclock.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <array>
#include <sql.h>

class QWidget;
class QDialog;

enum WindowMode : int {
    ModeInstructions = 1,
    ModeItems = 2,
    ModeResult = 3,
    ModeFinish = 4,
    ModePaperForm = 5,
};

enum RunType : int { RunOnScreen = 1, RunPaperForm = 2, RunShowResult = 5 };

// Window commands that the keyboard filter produces.
enum RunCommand : int {
    CmdAnswerTrue = 217,
    CmdAnswerFalse = 221,
    CmdMoveDown = 1071,
    CmdMoveUp = 1072,
    CmdMarkUnanswered = 1084,
};

// The run's model: whose run it is, where the respondent or the test leader is and what
// has been answered. The pages' transitions work on this alone (questionnaire.h,
// paperform.h).
struct RunModel {
    int runType = 0;
    bool newRun = false;
    int personId = 0;
    TestPersonRecord person; // the library's own copy
    int windowMode = 0;
    int page = 1;
    int currentItem = 1;
    int targetItem = 1;
    int highestItem = 0;
    int storedMode = 0;
    bool unstored = false; // completed, but the store failed: the recovery file keeps it
    int paperCursor = 1;
    QByteArray answers;  // position 0..175
    DoubleKeying keying; // a paper form keyed twice: the keyings and what is settled
    QByteArray exampleAnswers = "999";
    ResponseClock responseClock; // the items' response times, on screen only
    bool taskSwitchLock = false; // set while the respondent is on the instructions or items
    bool backShown = false;      // "<< Tilbage" on the instructions (entered from item 1)
    int kept_OTHERINT = 0;       // read with the answer row, never used
    QString kept_OTHERTEXT;
    int kept_TESTDATE[3] = {0, 0, 0};
    QByteArray recoveryWritten;  // the recovery file's bytes as last written (recovery.h)
    bool recoveryFailed = false; // a write of the recovery file failed during the run
};

// The view: the windows of the run and the places drawn on them.
struct RunView {
    // Per item (the example shares index 1) the boxes or circles as last drawn.
    std::array<QRect, kItemCount + 1> trueBoxes{};
    std::array<QRect, kItemCount + 1> falseBoxes{};
    QWidget* parentWindow = nullptr;
    QPointer<QDialog> runWindow; // the test-run window while it is open
    bool loginOpen = false;      // the keyboard filter is idle meanwhile
    qint64 timerFrequency = 0;
    bool paletteMode = false;
    QVector<QRgb> palette;
    int screenWidth = 0;
    int screenHeight = 0;
};

// The run: its model, its database connection (the program's handles, on which every
// statement of the library runs) and its view.
struct TestRunState : RunModel, DbConnection, RunView {};

// The answer string of a new run: 176 '9' characters.
inline QByteArray freshAnswers()
{
    return QByteArray(kAnswerLength, kAnswerNone);
}
