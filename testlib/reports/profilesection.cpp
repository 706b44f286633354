// Report section 1, the score overview: the test's name, the norm group, validity and
// inpatient status, the code line, and the profile chart of the final base rates of all 27
// scales with its legend.
#include "adjustmentsection.h"
#include "codeline.h"
#include "drawing.h"
#include "qstrings.h"
#include "reportframe.h"
#include "sections.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <utility>

using namespace tessutil;

namespace {

// The chart's columns: column i (1..27) is scale i of the catalogue (X .. PP).
struct ChartGeometry {
    int a;    // left edge
    int b;    // right edge
    int step; // column step
    int x(int column) const { return a + step * column; }
};

ChartGeometry chartGeometry(bool printer)
{
    ChartGeometry g{printer ? 100 : 26, 740, 0};
    g.step = (g.b - g.a) / 27;
    return g;
}

// The y of a final base rate on the chart whose body starts at s: 4 units per point from 35
// to 115, the values 0..34 compressed into the last 20 units.
int chartY(int s, int br)
{
    br = std::clamp(br, 0, 115);
    return br >= 35 ? s + 4 * (120 - br) : s + 360 - (4 * br) / 7;
}

// The axis label of row r (0, 5, .. 90): blank at the top row, then 115 down to 35, then 0.
QString axisLabel(int r)
{
    const int index = 19 - r / 5;
    if (index == 1)
        return QStringLiteral("0");
    if (index >= 2 && index <= 18)
        return QString::number(35 + 5 * (index - 2));
    return QStringLiteral(" ");
}

// A rectangle outlined as the classic call draws it: right and bottom edges exclusive.
void outline(QPainter& p, int left, int top, int right, int bottom)
{
    p.drawRect(left, top, right - left - 1, bottom - top - 1);
}

QList<QPoint> profilePoints(bool printer, int s, const ScoreRecord& scores)
{
    const ChartGeometry g = chartGeometry(printer);
    QList<QPoint> points;
    for (int i = 1; i <= 27; ++i)
        points.append(QPoint(g.x(i), chartY(s, scores.iBR_value[i])));
    return points;
}

QList<int> groupSeparators(bool printer)
{
    const ChartGeometry g = chartGeometry(printer);
    QList<int> xs;
    for (double k : {3.5, 14.5, 17.5, 24.5})
        xs.append(g.a + int(g.step * k));
    return xs;
}

// The five groups of the profile by column: X-Z, 1-8B, S-P, A-R, SS-PP.
constexpr std::pair<int, int> kProfileGroups[] = {{1, 3}, {4, 14}, {15, 17}, {18, 24}, {25, 27}};

// The BR axis on both sides of the chart whose body starts at s, with lines across at 100,
// 85, 75, 60 and 35; t12 is the height of the labels' font.
void drawBaseRateAxis(DeviceContext& dc, const ChartGeometry& g, int s, int t12)
{
    QPainter& p = dc.painter;
    const int A = g.a;
    const int B = g.b;
    for (int r = 0; r <= 90; r += 5) {
        const int yr = s + 4 * r;
        if (r > 0) {
            p.drawLine(A, yr, A - 4, yr);
            p.drawLine(B, yr, B + 4, yr);
        }
        const QString label = axisLabel(r);
        if (label == u"100" || label == u"85" || label == u"75" || label == u"60" || label == u"35")
            p.drawLine(A, yr, B, yr);
        {
            TextAlignScope rightAligned(dc, TaRight);
            textOutAt(dc, A - 6, yr - t12 / 2, label);
        }
        textOutAt(dc, B + 4, yr - t12 / 2, label);
    }
    const QString br = qStr(StrBaseRateAxis);
    {
        TextAlignScope rightAligned(dc, TaRight);
        textOutAt(dc, A - 6, s - t12 / 2, br);
    }
    textOutAt(dc, B + 4, s - t12 / 2, br);
}

// The legend from y0 in the current font: X..8B in the left column, S..PP in the right, small
// gaps between groups; the y below it.
int drawLegend(DeviceContext& dc, int A, int y0, int right)
{
    int offset = 100;
    int y = y0;
    for (int i = 1; i <= 27; ++i) {
        if (i == 15) {
            offset = 350;
            y = y0;
        }
        if (i == 4 || i == 18 || i == 25)
            y += 8;
        {
            TextAlignScope rightAligned(dc, TaRight);
            textOut(dc, y, QString::fromLatin1(scaleCode(i)), A + offset, A + offset + 200, true);
            textOut(dc, y, QStringLiteral("="), A + offset + 10, A + offset + 200, true);
        }
        y = textOut(dc, y, qStr(400 + i), A + offset + 15, right + 200, true);
    }
    return y;
}

} // namespace

int DoProfileSection(ReportContext& ctx, int top)
{
    DeviceContext& dc = ctx.dc;
    QPainter& p = ctx.painter();
    PainterScope scope(dc);
    setTextAlign(dc, TaLeft);
    p.setBrush(Qt::NoBrush);
    const bool printer = ctx.printer();
    const ChartGeometry g = chartGeometry(printer);
    const int A = g.a;
    const int B = g.b;
    const QString face = reportFace(ctx);
    const auto font = [&face](int height) { return createFont(face, height); };
    const QPen thin(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
    const QPen profile(Qt::black, printer ? 2 : 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen dashed(Qt::black, 1, Qt::DashLine, Qt::FlatCap);

    // Heading block.
    p.setPen(thin);
    int y = top + 20;
    const QFont f20 = font(20);
    p.setFont(f20);
    const QString name = qStr(304);
    textOut(dc, y, name, A, ctx.right, true);
    const int w = textExtent(f20, name);
    p.setFont(font(12));
    y = textOut(dc, y, qStr(StrTrademark), A + w + 1, ctx.right, true);

    if (!printer && DoValidityRemarks(dc, ctx.scores, ctx.left, y, face, false)) {
        y += 20;
        p.setFont(f20);
        y = textOut(dc, y, qStr(730), A, ctx.right, true);
        y = DoValidityRemarks(dc, ctx.scores, A, y, face, true);
    }

    const QFont f14 = font(14);
    const int t14 = textMetrics(f14).height;
    p.setFont(f14);
    y += 20;
    y = textOut(dc, y, qStr(ctx.person.SEX == 1 ? 305 : 306), A, ctx.right, true);
    const QString validity = qStr(StrValidityScore).arg(ctx.scores.iRaw[ScaleV]);
    textOut(dc, y, validity, A, ctx.right, true);
    const int wv = textExtent(f14, validity);
    y = textOut(dc, y,
                qStr(758) + QStringLiteral(": ") +
                    (ctx.person.inpatientStatus == 0
                         ? QString()
                         : inpatientStatusText(ctx.person.inpatientStatus)),
                A + wv + 20, 1600, true);
    DoCodeLine(dc, ctx.scores, A, y, face);
    const int s = y + 2 * t14 + 50;

    // Frames: the caption box and the chart box.
    const int lower = printer ? 0 : 1;
    p.setPen(thin);
    p.setBrush(Qt::white);
    outline(p, A, s - 31, B, s + 8 + lower);
    outline(p, A, s + 8, B, s + 360 + lower);
    p.setBrush(Qt::NoBrush);

    // Group captions, two lines centred on their column.
    const QFont f12 = font(12);
    const int t12 = textMetrics(f12).height;
    p.setFont(f12);
    {
        TextAlignScope centred(dc, TaCenter);
        const struct {
            int column, upper, lower;
        } captions[] = {
            {2, 201, 202}, {9, 204, 203}, {16, 205, 206}, {21, 208, 207}, {26, 209, 210}};
        for (const auto& c : captions) {
            const int x = g.x(c.column);
            textOut(dc, s - 4 - 2 * t12 + 1, qStr(c.upper), x, x + 375, true);
            textOut(dc, s - 4 - t12 - 1, qStr(c.lower), x, x + 375, true);
        }
    }

    // Scale codes over the chart.
    for (int i = 1; i <= 27; ++i) {
        const QString code = QString::fromLatin1(scaleCode(i));
        textOutAt(dc, g.x(i) - textExtent(f12, code) / 2, s - 5, code);
    }

    // The BR axis on both sides, with lines across at 100, 85, 75, 60 and 35.
    drawBaseRateAxis(dc, g, s, t12);

    // Dashed separators between the groups.
    p.setPen(dashed);
    for (int x : groupSeparators(printer))
        p.drawLine(x, s + 9, x, s + 361);
    p.setPen(thin);

    // The columns: tick, code, marker and value.
    const QList<QPoint> points = profilePoints(printer, s, ctx.scores);
    for (int i = 1; i <= 27; ++i) {
        const int x = g.x(i);
        p.drawLine(x, s + 361, x, s + 365);
        const QString code = QString::fromLatin1(scaleCode(i));
        textOutAt(dc, x - textExtent(f12, code) / 2, s + 367, code);
        const int v = ctx.scores.iBR_value[i];
        if (v != 0)
            drawReportBitmapCentred(dc, points[i - 1].x(), points[i - 1].y(), 216);
        TextAlignScope rightAligned(dc, TaRight);
        textOutAt(dc, x + 5, s + 367 + 2 * t12, QString::number(v));
    }
    textOutAt(dc, A - 20, s + 368 + t12, qStr(300));
    textOutAt(dc, A - 20, s + 367 + 2 * t12, qStr(301));

    // The profile: one polyline per group (X-Z, 1-8B, S-P, A-R, SS-PP), never joined.
    p.setPen(profile);
    for (const auto& [first, last] : kProfileGroups) {
        QPolygon line;
        for (int i = first; i <= last; ++i)
            line << points[i - 1];
        p.drawPolyline(line);
    }
    p.setPen(thin);

    // Legend: X..8B in the left column, S..PP in the right, small gaps between groups.
    p.setFont(f14);
    y = drawLegend(dc, A, s + 367 + 5 * t14, ctx.right);
    return printer ? y : (y - top) / kScrollLine;
}
