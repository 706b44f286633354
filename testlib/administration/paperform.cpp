#include "paperform.h"

#include "messagebox.h"

namespace {

constexpr int kColumnItems = 30;
constexpr int kFirstReferenceX = 150;
constexpr int kColumnStep = 101;
constexpr int kFirstRowY = 67;
constexpr int kRowHeight = 21;
constexpr int kGroupGap = 7;
constexpr int kCircleSize = 20;

int nextItem(int item)
{
    return item == kItemCount ? 1 : item + 1;
}
int previousItem(int item)
{
    return item == 1 ? kItemCount : item - 1;
}

} // namespace

PaperFormLayout paperFormLayout(int numberLineHeight)
{
    PaperFormLayout layout;
    for (int item = 1; item <= kItemCount; ++item) {
        const int column = (item - 1) / kColumnItems;
        const int row = (item - 1) % kColumnItems;
        const int x = kFirstReferenceX + column * kColumnStep;
        const int y = kFirstRowY + row * kRowHeight + (row / 5) * kGroupGap;
        layout.numberEnd[item] = QPoint(x, y - numberLineHeight / 2 + 12) + kPaperPanelOrigin;
        layout.trueCircle[item] =
            QRect(QPoint(x + 2, y + 1) + kPaperPanelOrigin, QSize(kCircleSize, kCircleSize));
    }
    return layout;
}

void enterPaperForm(RunModel& m)
{
    m.windowMode = ModePaperForm;
    m.page = 1;
    m.paperCursor = 1;
    m.highestItem = 0;
}

PaperEffects paperFormClick(RunModel& m, QPoint p, const PaperFormLayout& layout)
{
    PaperEffects e;
    for (int item = 1; item <= kItemCount; ++item) {
        // Edges included: a circle's right and bottom edge lie one past its last pixel.
        const QRect t = layout.trueCircle[item];
        const QRect f = layout.falseCircle(item);
        if (p.y() < t.top() || p.y() > t.top() + t.height())
            continue;
        char answer = 0;
        if (p.x() > t.left() - 30 && p.x() < t.left())
            answer = kAnswerNone;
        else if (p.x() >= t.left() && p.x() <= t.left() + t.width())
            answer = kAnswerTrue;
        else if (p.x() >= f.left() && p.x() <= f.left() + f.width())
            answer = kAnswerFalse;
        if (!answer)
            continue;
        m.answers[item] = answer;
        e.circlesOf = item;
        e.cursorFrom = m.paperCursor;
        m.paperCursor = nextItem(item);
        e.cursorTo = m.paperCursor;
    }
    return e;
}

PaperEffects paperFormCommand(RunModel& m, int id, const PaperFormLayout& layout, RunServices& s)
{
    const QRect cursorCircle = layout.trueCircle[m.paperCursor];
    const QPoint keyPoint = cursorCircle.topLeft() + QPoint(1, 1);
    PaperEffects e;
    switch (id) {
    case CmdOk:
    case CmdContinue:
        if (s.message(877, tessutil::MsgOkCancel | tessutil::MsgIconWarning) == tessutil::IdOk) {
            m.storedMode = 9;
            m.highestItem = 0;
            m.unstored = !s.storeRun();
            // As after a run on screen: a stored result is shown only once it is recorded.
            if (!m.unstored && !s.recordResultOpened()) {
                e.endRun = 1;
                break;
            }
            m.windowMode = ModeResult;
            e.toResult = true;
        }
        break;
    case CmdCancel:
    case CmdBack:
        e.endRun = 0;
        break;
    case CmdAnswerTrue:
        e = paperFormClick(m, keyPoint, layout);
        break;
    case CmdAnswerFalse:
        e = paperFormClick(m, keyPoint + QPoint(20, 0), layout);
        break;
    case CmdMarkUnanswered:
        e = paperFormClick(m, keyPoint - QPoint(22, 0), layout);
        break;
    case CmdMoveDown:
    case CmdMoveUp:
        e.cursorFrom = m.paperCursor;
        m.paperCursor = id == CmdMoveDown ? nextItem(m.paperCursor) : previousItem(m.paperCursor);
        e.cursorTo = m.paperCursor;
        break;
    default:
        break;
    }
    return e;
}
