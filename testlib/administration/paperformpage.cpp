/*
 * Draws the paper form into the window's image and updates it in place afterwards.
 * drawPaperFormPage builds the whole page off screen, copies it over and then adds the cursor;
 * drawPaperCircles and drawPaperCursor change one item and return the area they touched. The
 * layout must come from currentPaperFormLayout or match its font, since the numbers are placed by
 * that font's line height.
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
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kYellow = 0xffffff00;

QFont numberFont()
{
    return tessutil::createFont(QStringLiteral("Arial"), 15);
}

void paintCircles(QPainter& p, const RunModel& m, const PaperFormLayout& layout, int item)
{
    const char answer = m.answers.at(item);
    p.drawImage(layout.trueCircle[item].topLeft(), runBitmap(answer == kAnswerTrue ? 223 : 217));
    // The false circle starts 19 pixels right of a true circle 20 wide, so they share a column and
    // the one drawn last covers it. An unanswered item gets 217 and 221.
    p.drawImage(layout.falseCircle(item).topLeft(), runBitmap(answer == kAnswerFalse ? 225 : 221));
}

// Turns every pixel of the area that has one colour into the other.
void recolour(QImage& image, const QRect& area, QRgb from, QRgb to)
{
    // Clipping keeps scanLine within the image. Pixels are read as QRgb, so the image must have 32
    // bits per pixel, and a colour must match exactly, alpha included.
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (line[x] == from)
                line[x] = to;
    }
}

} // namespace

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

    // The panel, drawn in its own coordinates at the panel's place.
    p.save();
    p.translate(kPaperPanelOrigin);
    p.setBrush(kLightBlue);
    p.drawRect(0, 0, 776, 749);
    p.setFont(tessutil::createFont(QStringLiteral("Arial"), 15));
    tessutil::textOut(p, kPaperHelpTop, qStr(704), kPaperHelpLeft, kPaperHelpRight, true);
    p.restore();

    // The restore above dropped the shift to the panel, so from here on the layout's window
    // coordinates apply directly.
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
        // The run keeps its boxes relative to the panel, so the origin that the layout added is
        // taken off again: item 1's true box starts at (152,68), not (162,98).
        rs.trueBoxes[item] = layout.trueCircle[item].translated(-kPaperPanelOrigin);
        rs.falseBoxes[item] = layout.falseCircle(item).translated(-kPaperPanelOrigin);
    }
    {
        // The block ends this painter before the cursor writes to the image's pixels directly. The
        // cursor must follow the copy, which would paint over it.
        QPainter w(&window);
        page.copyTo(w);
    }
    drawPaperCursor(window, layout, rs.paperCursor, true);
}

QRect drawPaperCircles(QImage& window, const RunModel& m, const PaperFormLayout& layout, int item)
{
    QPainter w(&window);
    paintCircles(w, m, layout, item);
    return layout.trueCircle[item].united(layout.falseCircle(item));
}

QRect drawPaperCursor(QImage& window, const PaperFormLayout& layout, int item, bool show)
{
    const QRect area = layout.cursorArea(item);
    // Hiding is the same swap reversed, so no background needs saving. Showing twice does no harm:
    // the second pass finds no white left.
    recolour(window, area, show ? kWhite : kYellow, show ? kYellow : kWhite);
    return area;
}
