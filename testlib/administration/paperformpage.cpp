/*
 * Paints the form in two ways: drawPaperFormPage composes the page off screen and copies it over
 * at once, while drawPaperCircles and drawPaperCursor change the window image directly and return
 * the rectangle they touched. Both ways go through paintCircles, so an item's circles and note
 * come out alike. The cursor is an exact swap of white and yellow pixels, so it has to follow the
 * circles, and hiding it needs the same layout and item that showed it.
 */
#include "paperformpage.h"

#include "drawing.h"
#include "qstrings.h"
#include "runbitmaps.h"
#include "testrunwindow.h"

#include <QPainter>

namespace {

const QColor kBeige(232, 217, 187);
const QColor kLightBlue(207, 224, 243);
const QColor kUnsettledRed(200, 0, 0);
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kYellow = 0xffffff00;

QFont numberFont()
{
    return tessutil::createFont(QStringLiteral("Arial"), 15);
}

QFont noteFont()
{
    return tessutil::createFont(QStringLiteral("Arial"), 13);
}

QString noteLetter(char answer)
{
    return qStr(answer == kAnswerTrue    ? StrNoteTrue
                : answer == kAnswerFalse ? StrNoteFalse
                                         : StrNoteNone);
}

// Beside an item where the two keyings differ: both keyings' answers, red until the test
// leader has settled the item.
void paintKeyingNote(QPainter& p, const RunModel& m, const PaperFormLayout& layout, int item)
{
    // Filled before the test for a difference, so an earlier note is wiped even when the item no
    // longer has one, and a red note can give way to a black one. The fill matches the panel's
    // colour.
    const QRect area = keyingNoteArea(layout, item);
    p.fillRect(area, kLightBlue);
    if (!keyingsDiffer(m.keying, item))
        return;
    p.save();
    p.setFont(noteFont());
    p.setPen(unsettled(m.keying, item) ? kUnsettledRed : QColor(Qt::black));
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
               qStr(StrKeyingNote)
                   .arg(noteLetter(m.keying.first.at(item)), noteLetter(m.keying.second.at(item))));
    p.restore();
}

void paintCircles(QPainter& p, const RunModel& m, const PaperFormLayout& layout, int item)
{
    const char answer = m.answers.at(item);
    p.drawImage(layout.trueCircle[item].topLeft(), runBitmap(answer == kAnswerTrue ? 223 : 217));
    // The circles share one column of pixels: a true circle at x 100 to 119 puts the false one at
    // 119 to 138, and the false one is drawn last.
    p.drawImage(layout.falseCircle(item).topLeft(), runBitmap(answer == kAnswerFalse ? 225 : 221));
    if (m.keying.stage == KeyingSettling)
        paintKeyingNote(p, m, layout, item);
}

// The keying a form keyed twice is at, in the title strip beside the program's name.
void paintKeyingTitle(QPainter& p, int stage)
{
    const int id = stage == KeyingFirst      ? StrFirstKeyingTitle
                   : stage == KeyingSecond   ? StrSecondKeyingTitle
                   : stage == KeyingSettling ? StrSettlingTitle
                                             : 0;
    if (!id)
        return;
    p.save();
    const QFont font = tessutil::createFont(QStringLiteral("Arial"), 16, 700);
    p.setFont(font);
    p.setPen(Qt::black);
    // drawText takes the baseline, so adding the ascent puts the top of the text at y 1.
    p.drawText(QPoint(kKeyingTitleLeft, 1 + QFontMetrics(font).ascent()), qStr(id));
    p.restore();
}

// Turns every pixel of the area that has one colour into the other.
void recolour(QImage& image, const QRect& area, QRgb from, QRgb to)
{
    // Keeps the writes inside the image; an area wholly outside leaves an empty rectangle, and the
    // loop does not run.
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        // Needs an image with 32 bits a pixel. The comparison is exact, alpha included, so blended
        // edge pixels keep their colour.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (line[x] == from)
                line[x] = to;
    }
}

} // namespace

// With a true circle starting at x 100, the false circle ends at 138 and the note covers 141 to
// 170, clear of the cursor's 100 to 137.
QRect keyingNoteArea(const PaperFormLayout& layout, int item)
{
    return QRect(layout.falseCircle(item).topRight() + QPoint(3, 0), QSize(30, 20));
}

PaperFormLayout currentPaperFormLayout()
{
    const tessutil::FontMetrics metrics = tessutil::textMetrics(numberFont());
    return paperFormLayout(metrics.height + metrics.externalLeading);
}

void drawPaperFormPage(QImage& window, TestRunState& rs, const PaperFormLayout& layout)
{
    tessutil::OffscreenPage page(window.size());
    QPainter& p = page.painter();
    p.setPen(Qt::black);
    p.fillRect(window.rect(), kBeige);
    p.setBrush(Qt::white);
    p.drawRect(15, 35, 769, 690);
    paintTitleStrip(p);
    paintKeyingTitle(p, rs.keying.stage);

    // The panel, drawn in its own coordinates at the panel's place.
    p.save();
    // The shifted origin serves the panel and its help text only; the layout is in window
    // coordinates, so the numbers and circles wait for the restore.
    p.translate(kPaperPanelOrigin);
    p.setBrush(kLightBlue);
    p.drawRect(0, 0, 776, 749);
    p.setFont(tessutil::createFont(QStringLiteral("Arial"), 15));
    const int help = rs.keying.stage == KeyingSettling ? StrSettlingHelp : 704;
    tessutil::textOut(p, kPaperHelpTop, qStr(help), kPaperHelpLeft, kPaperHelpRight, true);
    p.restore();

    p.setFont(numberFont());
    {
        tessutil::DeviceContext right(p);
        tessutil::setTextAlign(right, tessutil::TaRight);
        for (int item = 1; item <= kItemCount; ++item)
            tessutil::textOutAt(right, layout.numberEnd[item].x(), layout.numberEnd[item].y(),
                                QString::number(item));
    }
    for (int item = 1; item <= kItemCount; ++item) {
        paintCircles(p, rs, layout, item);
        // The run keeps the circles relative to the panel: one at (160,130) in the window is
        // recorded at (150,100).
        rs.trueBoxes[item] = layout.trueCircle[item].translated(-kPaperPanelOrigin);
        rs.falseBoxes[item] = layout.falseCircle(item).translated(-kPaperPanelOrigin);
    }
    {
        // This painter ends with its block, before drawPaperCursor writes to the image's pixels.
        QPainter w(&window);
        page.copyTo(w);
    }
    drawPaperCursor(window, layout, rs.paperCursor, true);
}

QRect drawPaperCircles(QImage& window, const RunModel& m, const PaperFormLayout& layout, int item)
{
    QPainter w(&window);
    paintCircles(w, m, layout, item);
    const QRect circles = layout.trueCircle[item].united(layout.falseCircle(item));
    return m.keying.stage == KeyingSettling ? circles.united(keyingNoteArea(layout, item))
                                            : circles;
}

QRect drawPaperCursor(QImage& window, const PaperFormLayout& layout, int item, bool show)
{
    const QRect area = layout.cursorArea(item);
    recolour(window, area, show ? kWhite : kYellow, show ? kYellow : kWhite);
    return area;
}
