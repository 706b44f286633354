#include "paperform.h"

#include "messagebox.h"
#include "qstrings.h"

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
        // Items run down a column of 30, with a gap after each five rows. Item 37 has column 1 and
        // row 6, so x = 150 + 101 = 251 and y = 67 + 126 + 7 = 200 before the panel origin is
        // added.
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
    // The answers are left alone. A resumed run must set its cursor after this call, which puts it
    // back on item 1.
    m.windowMode = ModePaperForm;
    m.page = 1;
    m.paperCursor = 1;
    m.highestItem = 0;
}

void beginKeying(RunModel& m, bool twice)
{
    enterPaperForm(m);
    m.keying = DoubleKeying();
    if (twice)
        m.keying.stage = KeyingFirst;
}

PaperHit paperFormHit(QPoint p, const PaperFormLayout& layout)
{
    PaperHit hit;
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
        if (answer)
            hit = {item, answer};
    }
    return hit;
}

namespace {

// Moves the cursor to the item.
void moveCursor(RunModel& m, int item, PaperEffects& e)
{
    e.cursorFrom = m.paperCursor;
    m.paperCursor = item;
    e.cursorTo = item;
}

// Settles a differing item with the answer the test leader chose; the cursor goes on to the
// next item still to settle (or, all settled, to the next difference). Other items stay.
PaperEffects settleItem(RunModel& m, const PaperHit& hit)
{
    PaperEffects e;
    DoubleKeying& k = m.keying;
    if (!keyingsDiffer(k, hit.item))
        return e;
    m.answers[hit.item] = hit.answer;
    k.settled[hit.item] = '1';
    e.circlesOf = hit.item;
    const int next = nextUnsettled(k, hit.item);
    moveCursor(m, next ? next : nextDifference(k, hit.item, 1), e);
    return e;
}

// The second keying is done and differs from the first: the answers are those of both
// keyings where they agree, unanswered where the test leader has still to choose.
void showDifferences(RunModel& m, RunServices& s, PaperEffects& e)
{
    DoubleKeying& k = m.keying;
    k.stage = KeyingSettling;
    k.second = m.answers;
    k.settled = QByteArray(kAnswerLength, '0');
    QStringList numbers;
    for (int item = 1; item <= kItemCount; ++item) {
        if (keyingsDiffer(k, item)) {
            m.answers[item] = kAnswerNone;
            numbers.append(QString::number(item));
        }
    }
    m.paperCursor = numbers.first().toInt();
    e.redraw = true;
    s.messageWith(StrKeyingsDiffer,
                  {QString::number(numbers.size()), numbers.join(QStringLiteral(", "))},
                  tessutil::MsgOk | tessutil::MsgIconInformation);
}

// "Fortsæt" or Enter: the form is complete when the test leader confirms it (message 877).
// Keyed twice, the first keying's confirmation begins the second keying, and the second's
// shows where they differ; the run is stored once the keyings agree or every difference is
// settled.
PaperEffects complete(RunModel& m, RunServices& s)
{
    PaperEffects e;
    DoubleKeying& k = m.keying;
    if (k.stage == KeyingSettling && nextUnsettled(k, kItemCount)) {
        const int first = nextUnsettled(k, kItemCount);
        int left = 0;
        for (int item = 1; item <= kItemCount; ++item)
            left += unsettled(k, item) ? 1 : 0;
        s.messageWith(StrDifferencesLeft, {QString::number(left), QString::number(first)},
                      tessutil::MsgOk | tessutil::MsgIconWarning);
        moveCursor(m, first, e);
        return e;
    }
    if (s.message(877, tessutil::MsgOkCancel | tessutil::MsgIconWarning) != tessutil::IdOk)
        return e;
    if (k.stage == KeyingFirst) {
        k.stage = KeyingSecond;
        k.first = m.answers;
        m.answers = freshAnswers();
        m.paperCursor = 1;
        e.redraw = true;
        return e;
    }
    if (k.stage == KeyingSecond && m.answers != k.first) {
        showDifferences(m, s, e);
        return e;
    }
    m.storedMode = 9;
    m.highestItem = 0;
    m.unstored = !s.storeRun();
    // As after a run on screen: a stored result is shown only once it is recorded.
    if (!m.unstored && !s.recordResultOpened()) {
        e.endRun = 1;
        return e;
    }
    m.windowMode = ModeResult;
    e.toResult = true;
    return e;
}

} // namespace

PaperEffects paperFormClick(RunModel& m, QPoint p, const PaperFormLayout& layout)
{
    const PaperHit hit = paperFormHit(p, layout);
    if (!hit.item)
        return {};
    if (m.keying.stage == KeyingSettling)
        return settleItem(m, hit);
    PaperEffects e;
    m.answers[hit.item] = hit.answer;
    e.circlesOf = hit.item;
    moveCursor(m, nextItem(hit.item), e);
    return e;
}

PaperEffects paperFormCommand(RunModel& m, int id, const PaperFormLayout& layout, RunServices& s)
{
    const QRect cursorCircle = layout.trueCircle[m.paperCursor];
    const QPoint keyPoint = cursorCircle.topLeft() + QPoint(1, 1);
    const bool settling = m.keying.stage == KeyingSettling;
    PaperEffects e;
    switch (id) {
    case CmdOk:
    case CmdContinue:
        e = complete(m, s);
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
    case CmdMoveUp: {
        const int step = id == CmdMoveDown ? 1 : -1;
        if (settling)
            moveCursor(m, nextDifference(m.keying, m.paperCursor, step), e);
        else
            moveCursor(m, step > 0 ? nextItem(m.paperCursor) : previousItem(m.paperCursor), e);
        break;
    }
    default:
        break;
    }
    return e;
}
