/*
 * Paints the respondent's pages and repaints small parts of them after an answer or a button
 * press. drawRespondentPage chooses the page by the run's window mode; the page's ground is built
 * on an off-screen page, copied to the window image, and the remaining texts are written there by
 * a second painter. Where an item's labels and boxes lie follows from the measured height of its
 * text, in layoutItemBlock. The full pages and drawAnswerRow both take their places from it, so a
 * repainted box lands exactly on the old one. Full pages with answer rows also store the box
 * rectangles in the run.
 */
#include "respondentpages.h"

#include "drawing.h"
#include "qstrings.h"
#include "questionnaire.h"
#include "runbitmaps.h"
#include "testrunwindow.h"

#include <QPainter>

namespace {

const QColor kBeige(232, 217, 187);
const QColor kLightGrey(230, 230, 230);
const QColor kLightBlue(207, 224, 243);
const QColor kGreyText(160, 160, 160);

QFont itemFont()
{
    return tessutil::createFont(QStringLiteral("Arial"), 18, 700);
}
QFont labelFont()
{
    return tessutil::createFont(QStringLiteral("Arial"), 16);
}
QFont pageFont(int weight = 0)
{
    return tessutil::createFont(QStringLiteral("Arial"), 20, weight);
}

// A filled rectangle from (left, top) up to, not including, (right, bottom).
void fill(QPainter& p, int left, int top, int right, int bottom, const QColor& colour)
{
    // A QRect built from two corner points includes both, hence the - 1: 15 to 785 fills 770
    // columns, the last one at x = 784.
    p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), colour);
}

QPoint sideButtonPlace(int bitmap)
{
    // Bitmaps 211 and 219 share a place, as do 213 and 218, so drawing one of a pair covers the
    // other. Any other number, 212 among them, goes to the lowest place.
    switch (bitmap) {
    case 211:
    case 219:
        return {610, 225};
    case 213:
    case 218:
        return {610, 278};
    default:
        return {610, 330};
    }
}

int pageText(QPainter& p, int top, int stringId, const QFont& font)
{
    p.setFont(font);
    // The result is the y at which callers continue, which lets paragraphs of any height be
    // stacked.
    return tessutil::textOut(p, top, qStr(stringId), 70, 700, true);
}

// The labels and boxes of an answer row; grey for a neighbouring item.
void paintAnswerRow(QPainter& p, const ItemBlockLayout& block, char answer, bool grey)
{
    p.setPen(grey ? kGreyText : QColor(Qt::black));
    p.setFont(labelFont());
    {
        // The centred alignment is confined to this block. The boxes start at x = 110 and 200 and
        // are recorded 23 wide, so their middles lie at about 122 and 212, where the labels are
        // centred.
        tessutil::DeviceContext centred(p);
        tessutil::setTextAlign(centred, tessutil::TaCenter);
        tessutil::textOutAt(centred, 122, block.labelY, qStr(291));
        tessutil::textOutAt(centred, 212, block.labelY, qStr(292));
    }
    const int empty = grey ? 116 : 214;
    const int checked = grey ? 117 : 208;
    // An item without an answer matches neither comparison and gets two empty boxes.
    p.drawImage(block.trueBox.topLeft(), runBitmap(answer == kAnswerTrue ? checked : empty));
    p.drawImage(block.falseBox.topLeft(), runBitmap(answer == kAnswerFalse ? checked : empty));
}

// The number and text of an item block.
void paintItemText(QPainter& p, const ItemBlockLayout& block, const QString& number,
                   const QString& text, bool grey)
{
    p.setPen(grey ? kGreyText : QColor(Qt::black));
    p.setFont(itemFont());
    {
        // Right alignment makes the numbers end at the same x, whether they have one digit or
        // three.
        tessutil::DeviceContext right(p);
        tessutil::setTextAlign(right, tessutil::TaRight);
        tessutil::textOutAt(right, 90, block.top + 5, number);
    }
    tessutil::textOut(p, block.top + 5, text, 100, 550, true);
}

void recordBoxes(TestRunState& rs, int index, const ItemBlockLayout& block)
{
    rs.trueBoxes[index] = block.trueBox;
    rs.falseBoxes[index] = block.falseBox;
}

void paintNeighbour(QPainter& p, TestRunState& rs, int item, int top)
{
    // The first and the last item lack a neighbour on one side; the caller passes 0 or kItemCount
    // + 1 then, and nothing is drawn or recorded.
    if (item < 1 || item > kItemCount)
        return;
    const ItemBlockLayout block = layoutItemBlock(qStr(item), top, false);
    paintItemText(p, block, QStringLiteral("%1.").arg(item), qStr(item), true);
    paintAnswerRow(p, block, rs.answers.at(item), true);
    recordBoxes(rs, item, block);
}

ItemBlockLayout exampleBlock()
{
    // Measures the heading with the same font, top, string and margins with which drawInstructions
    // writes it. If one of the two changes, the other must follow, or the boxes drawn by
    // drawAnswerRow and the recorded ones move away from the heading's real end.
    const int headingBottom = tessutil::measureTextOut(pageFont(700), 60, qStr(593), 70, 700);
    return layoutItemBlock(qStr(594), headingBottom + 10, true);
}

ItemBlockLayout currentBlock(const TestRunState& rs)
{
    return layoutItemBlock(qStr(rs.currentItem), 217, false);
}

void drawInstructions(QImage& window, TestRunState& rs)
{
    tessutil::OffscreenPage page(window.size());
    QPainter& p = page.painter();
    p.fillRect(window.rect(), kBeige);
    fill(p, 15, 35, 785, 526, Qt::white);
    paintTitleStrip(p);
    p.fillRect(20, 40, 760, 480, kLightBlue);

    QPainter w(&window);
    page.copyTo(w);
    w.setBackgroundMode(Qt::TransparentMode);
    w.setPen(Qt::black);
    if (rs.page == 1) {
        // Each paragraph starts 10 pixels below the end of the one before.
        int y = pageText(w, 50, 587, pageFont(700));
        for (int id = 588; id <= 591; ++id)
            y = pageText(w, y + 10, id, pageFont());
        return;
    }
    pageText(w, 60, 593, pageFont(700));
    const ItemBlockLayout block = exampleBlock();
    paintItemText(w, block, QStringLiteral("A."), qStr(594), false);
    paintAnswerRow(w, block, rs.exampleAnswers.at(1), false);
    recordBoxes(rs, 1, block);
    w.setPen(Qt::black);
    // The text goes on at a fixed 100 pixels below the block's top, not at its measured end, so
    // the example's text and its answer row have to fit into that height.
    int y = pageText(w, block.top + 100, 604, pageFont());
    y = pageText(w, y + 10, 605, pageFont());
    w.drawImage(70, y + 10, runBitmap(211));
    // The bitmap was drawn at y + 10, which leaves 80 pixels for it before the next paragraph.
    y = pageText(w, y + 90, 592, pageFont());
    pageText(w, y + 10, 703, pageFont());
}

void drawItems(QImage& window, TestRunState& rs)
{
    tessutil::OffscreenPage page(window.size());
    QPainter& p = page.painter();
    p.fillRect(window.rect(), kBeige);
    fill(p, 7, 25, 792, 579, Qt::white);
    fill(p, 11, 30, 788, 574, kLightGrey);
    fill(p, 11, 210, 788, 390, kLightBlue);
    // The two black lines are 3 pixels high and overlap the edges of the blue band, so they have
    // to be painted after it.
    fill(p, 11, 209, 788, 212, Qt::black);
    fill(p, 11, 389, 788, 392, Qt::black);
    paintTitleStrip(p);
    // Must come before the first use of rs.currentItem below; otherwise the neighbours, the boxes
    // and the text would be those of the item being left.
    settleTargetItem(rs);
    paintNeighbour(p, rs, rs.currentItem - 1, 37);
    const ItemBlockLayout block = currentBlock(rs);
    // The current item's answer row is part of the composed page, while its number and text are
    // written after the copy, both from the same block.
    paintAnswerRow(p, block, rs.answers.at(rs.currentItem), false);
    recordBoxes(rs, rs.currentItem, block);
    paintNeighbour(p, rs, rs.currentItem + 1, 397);
    for (int bitmap : {211, 213, 212})
        p.drawImage(sideButtonPlace(bitmap), runBitmap(bitmap));

    QPainter w(&window);
    page.copyTo(w);
    w.setBackgroundMode(Qt::TransparentMode);
    paintItemText(w, block, QStringLiteral("%1.").arg(rs.currentItem), qStr(rs.currentItem), false);
}

void drawFinish(QImage& window)
{
    tessutil::OffscreenPage page(window.size());
    QPainter& p = page.painter();
    p.fillRect(window.rect(), kBeige);
    fill(p, 15, 35, 785, 526, Qt::white);
    fill(p, 20, 40, 780, 521, kLightBlue);
    paintTitleStrip(p);

    QPainter w(&window);
    page.copyTo(w);
    w.setBackgroundMode(Qt::TransparentMode);
    w.setPen(Qt::black);
    w.setFont(tessutil::createFont(QStringLiteral("Arial"), 21, 700));
    int y = tessutil::textOut(w, 50, qStr(696), 50, 700, true);
    w.setFont(pageFont());
    for (int id : {697, 698, 700})
        y = tessutil::textOut(w, y + 20, qStr(id), 50, 700, true);
}

} // namespace

ItemBlockLayout layoutItemBlock(const QString& text, int top, bool example)
{
    ItemBlockLayout block;
    block.top = top;
    // If a text with top 217 is measured to end at 260, its labels go to y = 262 and its boxes to
    // y = 285 to 307.
    block.textBottom = tessutil::measureTextOut(itemFont(), top + 5, text, 100, 550);
    block.labelY = block.textBottom + 2;
    const QSize box = example ? runBitmap(214).size() : QSize(23, 23);
    block.trueBox = QRect(QPoint(110, block.textBottom + 25), box);
    block.falseBox = QRect(QPoint(200, block.textBottom + 25), box);
    return block;
}

void drawRespondentPage(QImage& window, TestRunState& rs)
{
    switch (rs.windowMode) {
    case ModeInstructions:
        drawInstructions(window, rs);
        break;
    case ModeItems:
        drawItems(window, rs);
        break;
    case ModeFinish:
        drawFinish(window);
        break;
    // Other modes leave the window image untouched.
    default:
        break;
    }
}

QRect drawAnswerRow(QImage& window, const TestRunState& rs)
{
    // Repaints the two boxes without the labels and records nothing. The run must still have the
    // mode and current item of the page on the image, since the places are computed anew from
    // them.
    const bool example = rs.windowMode == ModeInstructions;
    const ItemBlockLayout block = example ? exampleBlock() : currentBlock(rs);
    const char answer = example ? rs.exampleAnswers.at(1) : rs.answers.at(rs.currentItem);
    QPainter w(&window);
    const int empty = 214, checked = 208;
    w.drawImage(block.trueBox.topLeft(), runBitmap(answer == kAnswerTrue ? checked : empty));
    w.drawImage(block.falseBox.topLeft(), runBitmap(answer == kAnswerFalse ? checked : empty));
    // The area is built from the bitmap's size, not from the recorded boxes, which are a pixel
    // smaller on the item pages. With 24 x 24 bitmaps it spans x = 110 to 223, so the caller can
    // refresh all that was drawn.
    return QRect(block.trueBox.topLeft(), runBitmap(empty).size())
        .united(QRect(block.falseBox.topLeft(), runBitmap(empty).size()));
}

QRect drawSideButton(QImage& window, int bitmap)
{
    QPainter w(&window);
    w.drawImage(sideButtonPlace(bitmap), runBitmap(bitmap));
    return QRect(sideButtonPlace(bitmap), runBitmap(bitmap).size());
}
