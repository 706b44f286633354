// The shape painters: a filled rectangle, a filled circle, a raised frame and a labelled
// grid. Lines follow the classic rule that a line covers its first point but not its last;
// a rectangle covers its left and top edges but not its right and bottom ones.
#include "fonts.h"
#include "tessutil.h"
#include "textout.h"

#include <QPainter>
#include <algorithm>

namespace {

QColor colorFromRef(int color)
{
    return QColor(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
}

// A horizontal or vertical line from (x1, y1) up to, but not including, (x2, y2), in a pen
// of the given width: a pen of width w covers w rows (or columns) from w / 2 before the
// line. Other lines are drawn as they come.
void penLine(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color, int width)
{
    const int w = std::max(1, width);
    const int before = w / 2;
    if (y1 == y2) {
        if (x1 == x2)
            return;
        const int from = x2 > x1 ? x1 : x2 + 1;
        const int to = x2 > x1 ? x2 : x1 + 1;
        p.fillRect(QRect(from, y1 - before, to - from, w), color);
    } else if (x1 == x2) {
        const int from = y2 > y1 ? y1 : y2 + 1;
        const int to = y2 > y1 ? y2 : y1 + 1;
        p.fillRect(QRect(x1 - before, from, w, to - from), color);
    } else {
        p.save();
        p.setPen(QPen(color, w, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(x1, y1, x2, y2);
        p.restore();
    }
}

// A rectangle from (l, t) to (r, b) outlined with the painter's pen and filled with its
// brush. Without a pen the fill is one unit smaller each way.
void rectangle(QPainter& p, int l, int t, int r, int b)
{
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    const QPen pen = p.pen();
    if (pen.style() == Qt::NoPen) {
        p.fillRect(QRect(l, t, r - l - 1, b - t - 1), p.brush());
        return;
    }
    const int w = std::max(1, pen.width());
    if (w == 1) {
        p.fillRect(QRect(l, t, r - l, b - t), p.brush());
        const QColor c = pen.color();
        penLine(p, l, t, r, t, c, 1);
        penLine(p, l, b - 1, r, b - 1, c, 1);
        penLine(p, l, t, l, b, c, 1);
        penLine(p, r - 1, t, r - 1, b, c, 1);
        return;
    }
    p.save();
    p.setPen(QPen(pen.color(), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
    p.restore();
}

} // namespace

extern "C" {

int DoPaintRectangle(QPainter* dc, int left, int top, int width, int height, int color)
{
    if (!dc)
        return 0;
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setBrush(colorFromRef(color));
    rectangle(*dc, left, top, left + width, top + height);
    dc->restore();
    return 0;
}

int DoPaintCircle(QPainter* dc, int left, int top, int diameter, int color)
{
    if (!dc || diameter <= 0)
        return 0;
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setBrush(colorFromRef(color));
    dc->drawEllipse(QRect(left, top, diameter - 1, diameter - 1));
    dc->restore();
    return 0;
}

int DoPaintFrame3D(QPainter* dc, int left, int top, int width, int height, int color, int depth)
{
    if (!dc)
        return 0;
    QPainter& p = *dc;
    const int right = left + width;
    const int bottom = top + height;
    const QColor fill = colorFromRef(color);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);

    // The face: pen and brush both in the fill colour. Depth 0 reaches two units further
    // left.
    p.setPen(QPen(fill, 0));
    p.setBrush(fill);
    rectangle(p, depth == 0 ? left - 2 : left, top, right, bottom);

    const int rings = std::min(depth, 3);
    // Lit edges, top and left, one unit further out per ring, in a near-white pen of width 2.
    const QColor light(255, 251, 240);
    for (int i = 0; i < rings; ++i) {
        penLine(p, left - i, top - i, right + i, top - i, light, 2);
        penLine(p, left - i, top - i, left - i, bottom + i, light, 2);
    }
    // Shaded edges, bottom and right, in black of width 1.
    const QColor dark(0, 0, 0);
    for (int i = 0; i < rings; ++i) {
        penLine(p, left - i, bottom + i, right + 1 + i, bottom + i, dark, 1);
        penLine(p, right + i, top - i, right + i, bottom + i, dark, 1);
    }
    p.restore();
    return 0;
}

int cDoBackgroundGrid(tessutil::DeviceContext* dc, int left, int top, int width, int height,
                      int first, int last, int step, int dark)
{
    if (!dc)
        return 0;
    QPainter& p = dc->painter;
    // The labels are placed by the metrics of the caller's font.
    const tessutil::FontMetrics caller = tessutil::textMetrics(p);
    p.setBackgroundMode(Qt::TransparentMode);
    const QFont callerFont = p.font();
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(tessutil::createFont(QStringLiteral("MS Sans Serif"), 12));
    const QColor lineColor = dark ? QColor(0, 0, 0) : QColor(164, 164, 164);

    // The number of values first, first + step, ... up to last. A step that is not
    // positive gives the first value alone.
    long long count = 0;
    if (first <= last)
        count = step > 0 ? (static_cast<long long>(last) - first) / step + 1 : 1;
    const int spacing = static_cast<int>(width / (count + 1));

    tessutil::setTextAlign(*dc, tessutil::TaRight);
    for (long long k = 1; k <= count; ++k) {
        const long long value = first + (k - 1) * static_cast<long long>(step);
        const int x = static_cast<int>(left + k * spacing);
        penLine(p, x, top, x, top + height, lineColor, 1);
        const QString label = QString::number(value);
        const int w = tessutil::textExtent(p, label);
        tessutil::textOutAt(*dc, x + w / 2, top - caller.externalLeading - caller.height, label);
    }
    tessutil::setTextAlign(*dc, tessutil::TaLeft);
    p.setFont(callerFont);
    p.setRenderHint(QPainter::Antialiasing, antialiased);
    return spacing;
}
}
