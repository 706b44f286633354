/*
 * Paints small images with QPainter and hands them out by number. A lookup in runBitmap goes to a
 * hash that drawAll fills in one go by calling the three drawing helpers with different arguments,
 * so variants of one control share one routine. The helpers take their painter settings from crisp
 * and their fonts from crispFont. Because text is drawn, the first lookup has to come after the
 * QGuiApplication exists.
 */
#include "runbitmaps.h"

#include "fonts.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>

namespace {

const QColor kLightBlue(207, 224, 243);
const QColor kFilledCircle(239, 214, 198);
const QColor kButtonFace(212, 208, 200);

QPainter& crisp(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    return p;
}

// A font's style strategy is a setting separate from the painter's text hint, so smoothing is
// switched off here as well.
QFont crispFont(const QString& face, int height, int weight)
{
    QFont font = tessutil::createFont(face, height, weight);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// An answer box: a sunken white square; checked with a heavy check mark.
QImage answerBox(bool checked, bool grey)
{
    QImage image(24, 24, QImage::Format_RGB32);
    const QColor dark = grey ? QColor(160, 160, 160) : QColor(0, 0, 0);
    const QColor shade = grey ? QColor(200, 200, 200) : QColor(128, 128, 128);
    image.fill(grey ? QColor(190, 190, 190) : QColor(128, 128, 128));
    QPainter p(&image);
    crisp(p);
    // Each fill covers all but a one-pixel rim of the one before: 24, 22, 20, then 18 pixels wide,
    // leaving three rings around the white. In the black version the two outer rings have the same
    // grey and read as one border two pixels wide.
    p.fillRect(1, 1, 22, 22, shade);
    p.fillRect(2, 2, 20, 20, dark);
    p.fillRect(3, 3, 18, 18, Qt::white);
    if (checked) {
        QPen pen(dark, 3);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawPolyline(QPolygon({QPoint(6, 12), QPoint(10, 17), QPoint(18, 6)}));
    }
    return image;
}

// A side button, raised or pressed, with its caption and an optional triangle
// (-1 pointing up, 1 pointing down).
QImage sideButton(const QString& caption, int triangle, bool pressed)
{
    QImage image(84, 44, QImage::Format_RGB32);
    image.fill(kButtonFace);
    QPainter p(&image);
    crisp(p);
    // Swapping the two edge colours is what makes the button look sunken: the top and left edges
    // turn dark, the bottom and right edges white.
    const QColor light = pressed ? QColor(64, 64, 64) : QColor(255, 255, 255);
    const QColor dark = pressed ? QColor(255, 255, 255) : QColor(64, 64, 64);
    p.setPen(Qt::black);
    // An outline drawn with a one-pixel pen covers one pixel more than its given size, so 83 by 43
    // reaches the last column and row of the 84 by 44 image.
    p.drawRect(0, 0, 83, 43);
    p.setPen(light);
    p.drawLine(1, 1, 82, 1);
    p.drawLine(1, 1, 1, 42);
    p.setPen(dark);
    p.drawLine(1, 42, 82, 42);
    p.drawLine(82, 1, 82, 42);
    const int shift = pressed ? 1 : 0;
    const QFont font = crispFont(QStringLiteral("Arial"), 15, 700);
    p.setFont(font);
    p.setPen(Qt::black);
    // With a triangle the caption is centred in columns 8 to 59, clear of the triangle, which
    // spans 61 to 75. Without one it is centred over the whole width. Pressing moves both by one
    // pixel, so the gap stays the same.
    const int textLeft = triangle ? 8 : 0;
    p.drawText(QRect(textLeft + shift, shift, triangle ? 52 : 84, 44), Qt::AlignCenter, caption);
    if (triangle) {
        const int cx = 68 + shift, cy = 22 + shift;
        // Pointing up and unpressed, the base runs from (61, 26) to (75, 26) and the tip is at
        // (68, 17).
        QPolygon tri =
            triangle < 0
                ? QPolygon({QPoint(cx - 7, cy + 4), QPoint(cx + 7, cy + 4), QPoint(cx, cy - 5)})
                : QPolygon({QPoint(cx - 7, cy - 4), QPoint(cx + 7, cy - 4), QPoint(cx, cy + 5)});
        p.setBrush(Qt::black);
        p.drawPolygon(tri);
    }
    return image;
}

// A paper-form answer circle with its letter, white or filled, on the light blue ground.
QImage answerCircle(const QString& letter, bool filled)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(kLightBlue);
    QPainter p(&image);
    crisp(p);
    p.setPen(Qt::black);
    p.setBrush(filled ? kFilledCircle : QColor(Qt::white));
    p.drawEllipse(0, 0, 19, 19);
    p.setFont(crispFont(QStringLiteral("Arial"), 13, 700));
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, letter);
    return image;
}

QHash<int, QImage> drawAll()
{
    return {
        {214, answerBox(false, false)},
        {208, answerBox(true, false)},
        {116, answerBox(false, true)},
        {117, answerBox(true, true)},
        {211, sideButton(QStringLiteral("Tilbage"), -1, false)},
        {213, sideButton(QStringLiteral("Hjælp"), 0, false)},
        {212, sideButton(QStringLiteral("Næste"), 1, false)},
        {219, sideButton(QStringLiteral("Tilbage"), -1, true)},
        {218, sideButton(QStringLiteral("Hjælp"), 0, true)},
        {220, sideButton(QStringLiteral("Næste"), 1, true)},
        {217, answerCircle(QStringLiteral("R"), false)},
        {221, answerCircle(QStringLiteral("F"), false)},
        {223, answerCircle(QStringLiteral("R"), true)},
        {225, answerCircle(QStringLiteral("F"), true)},
    };
}

} // namespace

const QImage& runBitmap(int id)
{
    // Drawn on first use and never changed after.
    static const QHash<int, QImage> bitmaps = drawAll();
    // The result is a reference, so the null image must outlive the call just as the hash does.
    static const QImage none;
    const auto it = bitmaps.constFind(id);
    return it == bitmaps.cend() ? none : *it;
}
