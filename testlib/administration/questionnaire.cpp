/*
 * Runs the questionnaire as a state machine: a command or click goes to the handler of the current
 * window mode, which changes the RunModel and returns PageEffects for the window to carry out.
 * Answer keys are turned into a point in the matching box and take the same path as clicks. Moving
 * between items only sets targetItem; currentItem follows when settleTargetItem runs. Some clicks
 * put a follow-up command in the effects instead of acting on it, and that command takes effect
 * once it is passed to questionnaireCommand.
 */
#include "questionnaire.h"

#include "messagebox.h"

namespace {

constexpr int kSideButtonsX = 610;

bool leaves(int id)
{
    return id == CmdCancel || id == CmdBack;
}

// A box as its edges: left, top, and right and bottom one past the pixels, all included.
bool within(QPoint p, int left, int top, int right, int bottom)
{
    // Both ends count, so a box with left 10 and width 20 takes x from 10 to 30.
    return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
}

PageEffects redrawAfter(int pauseMs)
{
    PageEffects e;
    e.pauseMs = pauseMs;
    e.redraw = true;
    return e;
}

// Completion at item 175: confirmed, the run is stored and the finish page follows.
PageEffects complete(RunModel& m, RunServices& s)
{
    // Declining leaves the model as it was, so the last item can still be changed.
    if (s.message(699, tessutil::MsgOkCancel | tessutil::MsgIconWarning) != tessutil::IdOk)
        return redrawAfter(0);
    m.storedMode = 9;
    // A failed store does not hold up the finish page; the flag is kept for finishCommand, which
    // then skips the audit record.
    m.unstored = !s.storeRun();
    m.taskSwitchLock = false;
    m.windowMode = ModeFinish;
    PageEffects e;
    e.enteredMode = true;
    return e;
}

PageEffects next(RunModel& m, RunServices& s)
{
    if (m.currentItem < kItemCount) {
        m.targetItem = m.currentItem + 1;
        return redrawAfter(0);
    }
    return complete(m, s);
}

PageEffects back(RunModel& m)
{
    if (m.currentItem > 1) {
        // Steps down from targetItem although the guard reads currentItem, so it relies on
        // settleTargetItem having made the two equal.
        m.targetItem -= 1;
        return redrawAfter(0);
    }
    // Page 4 is only a marker: enterInstructions turns it into page 2, so going back from item 1
    // lands on the example and not on the first page. It also takes the task-switch lock again.
    m.page = 4;
    m.taskSwitchLock = false;
    m.targetItem = 1;
    return enterInstructions(m);
}

// The example's answer from a click inside one of its boxes.
PageEffects answerExample(RunModel& m, QPoint p, const AnswerBoxes& boxes)
{
    char answer = 0;
    if (p.x() < kSideButtonsX && hitsExampleBox(boxes.trueBox, p))
        answer = kAnswerTrue;
    else if (p.x() < kSideButtonsX && hitsExampleBox(boxes.falseBox, p))
        answer = kAnswerFalse;
    if (!answer)
        return {};
    m.exampleAnswers[1] = answer;
    PageEffects e = redrawAfter(kAnswerPauseMs);
    e.answerRow = true;
    return e;
}

// Picks the button by height alone, since the caller has already checked x. The bands include both
// ends, and a click between them, say at y 270, returns empty effects.
PageEffects pressSideButton(RunModel& m, int y)
{
    PageEffects e;
    if (y >= 225 && y <= 268) {
        e.pressedButton = 219;
        e.pauseMs = kButtonPauseMs;
        if (m.currentItem > 1) {
            m.targetItem = m.currentItem - 1;
            e.redraw = true;
        } else {
            // Item 1 has no predecessor; in the items mode this command reaches back(), which
            // returns to the example.
            e.command = CmdCancel;
        }
    } else if (y >= 278 && y <= 321) {
        e.pressedButton = 218;
        e.pauseMs = kButtonPauseMs;
        e.command = CmdHelp;
    } else if (y >= 330 && y <= 373) {
        e.pressedButton = 220;
        if (m.currentItem == kItemCount) {
            // No target is set on the last item: CmdNext leads through next() to the confirmation
            // in complete().
            e.command = CmdNext;
        } else {
            e.pauseMs = kButtonPauseMs;
            m.targetItem = m.currentItem + 1;
            e.redraw = true;
        }
    }
    return e;
}

PageEffects answerItem(RunModel& m, QPoint p, const AnswerBoxes& boxes)
{
    // Everything from x 610 rightwards belongs to the side buttons, so an answer box has to lie
    // left of it to be hit, by key or by click.
    if (p.x() >= kSideButtonsX)
        return pressSideButton(m, p.y());
    char answer = 0;
    if (hitsItemBox(boxes.trueBox, p))
        answer = kAnswerTrue;
    else if (hitsItemBox(boxes.falseBox, p))
        answer = kAnswerFalse;
    if (!answer)
        return {};
    m.answers[m.currentItem] = answer;
    // Answering an earlier item again does not lower the mark: with 40 reached, a new answer to
    // item 12 leaves it at 40.
    m.highestItem = std::max(m.highestItem, m.currentItem);
    PageEffects e;
    e.answerRow = true;
    if (m.currentItem == kItemCount) {
        e.command = CmdNext;
        return e;
    }
    m.targetItem = m.currentItem + 1;
    e.pauseMs = kAnswerPauseMs;
    e.redraw = true;
    return e;
}

// The point inside a box that the answer keys stand for.
QPoint exampleKeyPoint(const QRect& box)
{
    return box.topLeft() + QPoint(1, 1);
}
QPoint itemKeyPoint(const QRect& box)
{
    // Has to stay inside the shifted area of hitsItemBox: a box at (100,200) gives (111,199), and
    // that area begins at y 198.
    return QPoint(box.left() + 11, box.top() - 1);
}

} // namespace

bool hitsExampleBox(const QRect& box, QPoint p)
{
    return !box.isNull() &&
           within(p, box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
}

// The sensitive area lies 2 pixels higher than the box and reaches 15 further right: a 20 x 20 box
// at (100,200) takes x 100 to 135 and y 198 to 218. A null box is never hit, so a key does nothing
// while its box is unset.
bool hitsItemBox(const QRect& box, QPoint p)
{
    return !box.isNull() && within(p, box.left(), box.top() - 2, box.left() + box.width() + 15,
                                   box.top() + box.height() - 2);
}

PageEffects enterInstructions(RunModel& m)
{
    m.taskSwitchLock = true;
    m.backShown = m.currentItem == 1;
    m.windowMode = ModeInstructions;
    m.page = m.page == 4 ? 2 : 1;
    PageEffects e;
    e.enteredMode = true;
    return e;
}

PageEffects enterItems(RunModel& m)
{
    m.windowMode = ModeItems;
    m.taskSwitchLock = true;
    PageEffects e;
    e.enteredMode = true;
    return e;
}

// Answers are stored under currentItem, so until this runs a further click still answers the old
// item.
void settleTargetItem(RunModel& m)
{
    if (m.targetItem != m.currentItem)
        m.currentItem = m.targetItem;
}

namespace {

// Mode 1: the instructions (page 1) and the example (page 2).
PageEffects instructionsCommand(RunModel& m, int id, const AnswerBoxes& boxes, RunServices& s)
{
    PageEffects e;
    if (m.page == 1) {
        // The login is asked for only when leaving; if it fails, the effects stay empty and the
        // page remains.
        if (leaves(id) && s.login())
            e.endRun = 0;
        else if (id == CmdContinue) {
            m.page = 2;
            e.redraw = true;
        }
        return e;
    }
    if (leaves(id)) {
        m.page = 1;
        e.redraw = true;
    } else if (id == CmdContinue) {
        // The items stay closed until the example has an answer.
        if (m.exampleAnswers[1] == kAnswerNone)
            s.message(894, tessutil::MsgOk);
        else
            e = enterItems(m);
    } else if (id == CmdAnswerTrue) {
        e = answerExample(m, exampleKeyPoint(boxes.trueBox), boxes);
    } else if (id == CmdAnswerFalse) {
        e = answerExample(m, exampleKeyPoint(boxes.falseBox), boxes);
    }
    return e;
}

// Mode 2: the items one at a time.
PageEffects itemsCommand(RunModel& m, int id, const AnswerBoxes& boxes, RunServices& s)
{
    if (id == CmdOk || id == CmdNext)
        return next(m, s);
    if (leaves(id))
        return back(m);
    if (id == CmdHelp) {
        // currentItem is left alone, so continuing through the instructions returns to the item
        // where help was asked for.
        m.taskSwitchLock = false;
        return enterInstructions(m);
    }
    if (id == CmdAnswerTrue)
        return answerItem(m, itemKeyPoint(boxes.trueBox), boxes);
    if (id == CmdAnswerFalse)
        return answerItem(m, itemKeyPoint(boxes.falseBox), boxes);
    return {};
}

// Mode 4: the finish page, left after the test leader's login.
PageEffects finishCommand(RunModel& m, int id, RunServices& s)
{
    PageEffects e;
    if (leaves(id) && s.login()) {
        e.endRun = 1;
    } else if (id == CmdContinue && s.login()) {
        m.taskSwitchLock = false;
        // A stored result is shown only once the audit trail records it; a run that could
        // not be stored is in no database to record it in.
        if (!m.unstored && !s.recordResultOpened()) {
            // Without the audit record the run ends here with result 1, and the window never
            // enters the result mode.
            e.endRun = 1;
            return e;
        }
        m.windowMode = ModeResult;
        e.enteredMode = true;
        e.placeParent = true;
    }
    return e;
}

} // namespace

PageEffects questionnaireCommand(RunModel& m, int id, const AnswerBoxes& boxes, RunServices& s)
{
    switch (m.windowMode) {
    case ModeInstructions:
        return instructionsCommand(m, id, boxes, s);
    case ModeItems:
        return itemsCommand(m, id, boxes, s);
    case ModeFinish:
        return finishCommand(m, id, s);
    default:
        return {};
    }
}

PageEffects questionnaireClick(RunModel& m, QPoint p, const AnswerBoxes& boxes)
{
    // Clicks count only on the example page and on the items; elsewhere they return empty effects.
    if (m.windowMode == ModeInstructions && m.page == 2)
        return answerExample(m, p, boxes);
    if (m.windowMode == ModeItems)
        return answerItem(m, p, boxes);
    return {};
}
