// Writes a demonstration page of the text engine in the faces and sizes the screens and
// reports use: textdemo.png (the screen, 800 x 1100 pixels) and textdemo.pdf (the same
// page printed on A4 through the logical page). Blue lines mark each paragraph's box.
//
//     util_textdemo [output folder]
#include "benchenv.h"
#include "drawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

using namespace tessutil;

namespace {

const QString kText = QStringLiteral(
    "Testpersonen har besvaret udsagnene i et jævnt tempo og har ikke sprunget nogen over. "
    "Profilen viser et mønster, som ofte ses hos personer, der i en periode har været udsat "
    "for belastninger på arbejdet og i familien.");

// The strips lie just outside the box, so they do not cover text that fills it: a box 50..600 is
// marked at x 49 and x 600.
void box(QPainter& p, int top, int bottom, int left, int right)
{
    p.fillRect(QRect(left - 1, top, 1, bottom - top), QColor(90, 140, 230));
    p.fillRect(QRect(right, top, 1, bottom - top), QColor(90, 140, 230));
}

// Returns the y below the caption, where the paragraph starts. The painter keeps the caption's
// font, so the caller has to set its own afterwards.
int caption(QPainter& p, int y, const QString& text)
{
    p.setFont(createFont(QStringLiteral("Arial"), 12));
    p.setPen(QColor(120, 120, 120));
    y = textOut(p, y, text, 20, 780, true);
    p.setPen(Qt::black);
    return y;
}

// Goes through the text twice: a measuring pass finds the bottom edge, the box is drawn to that
// height, and only then the text, so that it lies over the marks. The result is the y for the next
// paragraph, 12 units further down.
int paragraph(QPainter& p, int y, const char* face, int height, int weight, int left, int right,
              int contX = 0, int align = TaLeft)
{
    const QFont font = createFont(QString::fromLatin1(face), height, weight);
    const FontMetrics m = textMetrics(font);
    y = caption(p, y,
                QStringLiteral("%1, height %2%3: tmHeight %4, external leading %5, box %6..%7%8")
                    .arg(QLatin1String(face))
                    .arg(height)
                    .arg(weight >= 700 ? QStringLiteral(" bold") : QString())
                    .arg(m.height)
                    .arg(m.externalLeading)
                    .arg(left)
                    .arg(right)
                    .arg(contX               ? QStringLiteral(", continuation x %1").arg(contX)
                         : align == TaCenter ? QStringLiteral(", centred on left x")
                                             : QString()));
    p.setFont(font);
    const int measured = textOut(p, y, kText, left, right, false, contX);
    // With centring, left 400 and right 600 give a box from 300 to 500. Otherwise a continuation x
    // further left widens the box: left 150 with contX 50 starts it at 50, and contX 0 means no
    // continuation.
    if (align == TaCenter) // each line is centred on left x; mark the box around it
        box(p, y, measured, left - (right - left) / 2, left + (right - left) / 2);
    else
        box(p, y, measured, contX && contX < left ? contX : left, right);
    DeviceContext dc(p);
    setTextAlign(dc, align);
    const int bottom = textOut(dc, y, kText, left, right, true, contX);
    return bottom + 12;
}

// Coordinates are for a page 800 units wide, whether p paints the image or the PDF. y runs down
// the page: each paragraph returns where the next one begins.
void drawPage(QPainter& p)
{
    DeviceContext dc(p);
    int y = 20;
    p.setFont(createFont(QStringLiteral("New Times Roman"), 12));
    textOutAt(p, 50, y, QStringLiteral("KESTRIN™ tekstdemonstration"));
    {
        TextAlignScope right(dc, TaRight);
        textOutAt(dc, 750, y, QStringLiteral("24-05-2024"));
    }
    p.fillRect(QRect(50, 60, 700, 1), Qt::black);
    y = 70;
    y = paragraph(p, y, "Arial", 16, 0, 50, 600);
    y = paragraph(p, y, "Arial", 20, 700, 70, 700);
    y = paragraph(p, y, "Times New Roman", 14, 0, 50, 750);
    y = paragraph(p, y, "Times New Roman", 20, 700, 50, 750);
    y = paragraph(p, y, "New Times Roman", 9, 0, 145, 690);
    y = paragraph(p, y, "MS Sans Serif", 16, 0, 50, 400);
    y = paragraph(p, y, "Arial", 16, 0, 150, 500, 50);
    y = paragraph(p, y, "Arial", 16, 0, 400, 600, 0, TaCenter);

    // Opaque background and a right-aligned line.
    p.setFont(createFont(QStringLiteral("Arial"), 16));
    // Qt fills behind text with the background brush only in opaque mode; the mode is set back
    // below so that later texts get no yellow.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(255, 255, 0));
    textOutAt(p, 50, y, QStringLiteral("Uigennemsigtig baggrund"));
    p.setBackgroundMode(Qt::TransparentMode);
    {
        TextAlignScope right(dc, TaRight | TaBaseline);
        // With baseline alignment y names the baseline, so the ascent is added to bring this line
        // level with the one on the left.
        textOutAt(dc, 750, y + textMetrics(p).ascent,
                  QStringLiteral("Højrestillet på grundlinjen"));
    }
    y += 40;

    // The painters.
    p.setFont(createFont(QStringLiteral("Arial"), 14));
    const int spacing = cDoBackgroundGrid(&dc, 50, y + 20, 600, 80, 0, 100, 10, 0);
    DoPaintRectangle(&p, 50 + spacing, y + 40, spacing * 5, 20, 0x000000FF);
    DoPaintCircle(&p, 50 + 7 * spacing - 10, y + 40, 20, 0x0000AA00);
    p.fillRect(QRect(40, y + 110, 720, 60), QColor(230, 230, 230));
    int x = 60;
    // Five frames 100 wide at steps of 140 run from x 60 to 720, inside the grey band from 40 to
    // 760.
    for (int depth = 0; depth <= 4; ++depth) {
        DoPaintFrame3D(&p, x, y + 120, 100, 40, 0x00F3E0CF, depth);
        p.setFont(createFont(QStringLiteral("MS Sans Serif"), 16));
        textOutAt(p, x + 10, y + 130, QStringLiteral("Dybde %1").arg(depth));
        x += 140;
    }
}

// Writes the page as textdemo.png and textdemo.pdf into `out`.
int writePages(const QDir& out)
{

    OffscreenPage page(QSize(800, 1100));
    page.painter().fillRect(0, 0, 800, 1100, Qt::white);
    drawPage(page.painter());
    const QString png = out.filePath(QStringLiteral("textdemo.png"));
    if (!page.image().save(png)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
        return 1;
    }

    const QString pdf = out.filePath(QStringLiteral("textdemo.pdf"));
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter printer(&writer);
    // This has to precede drawPage: at 600 dots per inch, the 800-unit page would otherwise come
    // out only 800 / 600, about 1.3 inches, wide.
    setLogicalPage(printer);
    drawPage(printer);
    printer.end();
    std::printf("wrote %s and %s\n", qPrintable(png), qPrintable(pdf));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The lambda reads argc and argv only after the application object has taken out its own
    // options, so the first argument left is the folder.
    return runOffscreen<QGuiApplication>(argc, argv,
                                         [&] { return writePages(outputFolder(argc, argv)); });
}
