#pragma once
// The respondent's pages as values: the instructions and the example (window mode 1), the
// items one at a time (mode 2) and the finish page (mode 4). Each command or click is a
// transition of the run's model that returns what the window must then do; the window
// itself only draws, pauses and carries out these effects.

#include "runstate.h"

#include <QPoint>
#include <QRect>
#include <QStringList>

// What a transition may ask of the world outside the model.
class RunServices {
  public:
    virtual ~RunServices() = default;
    // The test leader's login; true when it succeeded.
    virtual bool login() = 0;
    // A message of the library's string table owned by the test-run window; its answer.
    virtual int message(int stringId, int style) = 0;
    // The same with "%1", "%2"... of the text filled in from `args`.
    virtual int messageWith(int stringId, const QStringList& args, int style) = 0;
    // Stores the completed run (person row and answer row, both or neither); false when it
    // could not be stored, after the failure has been shown.
    virtual bool storeRun() = 0;
    // Records in the audit trail that the stored run's result is shown (RESULT_OPENED);
    // false, after the failure has been shown, when it cannot: the result is then not shown.
    virtual bool recordResultOpened() = 0;
};

// What the window does after a transition, in this order: the direct draws, the pause,
// then the follow-up (a full redraw or a command sent to the window). Entering a mode lays
// out its buttons, sets the focus and redraws the whole window.
struct PageEffects {
    bool answerRow = false;   // the current item's (or the example's) answer row, drawn directly
    int pressedButton = 0;    // a pressed side button's bitmap, drawn directly
    int pauseMs = 0;          // a pause before the follow-up
    bool redraw = false;      // a full redraw
    int command = 0;          // a command sent to the window
    bool enteredMode = false; // a mode was entered: buttons, focus, full redraw
    int endRun = -1;          // the run ends with this result (0 or 1)
    bool placeParent = false; // the main window is put back at the centre, 800 x 600
};

// The two answer boxes of the item or example on the page, as recorded at drawing.
struct AnswerBoxes {
    QRect trueBox;
    QRect falseBox;
};

constexpr int kAnswerPauseMs = 300;
constexpr int kButtonPauseMs = 100;

// Commands of the pages (window command ids).
enum PageCommand : int {
    CmdOk = 1,
    CmdCancel = 2,
    CmdBack = 1021,
    CmdContinue = 1022,
    CmdHelp = 1031,
    CmdNext = 1068,
};

// The run's first page: mode 1 with the instructions.
PageEffects enterInstructions(RunModel& m);
// Mode 2 at the current item.
PageEffects enterItems(RunModel& m);

// A window command in modes 1, 2 and 4; `boxes` are the boxes on the page (example or
// current item), used by the answer commands. Commands a page does not list do nothing.
PageEffects questionnaireCommand(RunModel& m, int id, const AnswerBoxes& boxes, RunServices& s);
// A left click at window point p in modes 1 and 2.
PageEffects questionnaireClick(RunModel& m, QPoint p, const AnswerBoxes& boxes);

// The item page's drawing step: the target item becomes current.
void settleTargetItem(RunModel& m);

// Hit tests of the answer boxes. The example's boxes count with their edges; an item's box
// is widened by 15 pixels to the right and moved up by 2 pixels, edges included.
bool hitsExampleBox(const QRect& box, QPoint p);
bool hitsItemBox(const QRect& box, QPoint p);
