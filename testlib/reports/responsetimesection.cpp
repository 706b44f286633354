/*
 * Draws the response time section: a caption, paragraphs with the key figures, and a bar plot of
 * time by item. responseTimeSection reads the threshold, has summarizeResponses work out the
 * figures, lets responsePlotTopMs choose the axis from them, and passes both to drawPlot. A
 * running y links the steps: each drawing call returns where the next may start. Without times it
 * stops after a short notice.
 */
#include "responsetimesection.h"

#include "drawing.h"
#include "installsettings.h"
#include "qstrings.h"
#include "reportcontext.h"
#include "reportframe.h"
#include "reportitems.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <vector>

using namespace tessutil;

namespace {

enum ResponseText : int {
    TxtCaption = 5700,   // "Svartider"
    TxtNoTimes = 5701,   // "Testen har ingen svartider: ..."
    TxtMeasured = 5702,  // "Tiden er målt fra et item vises, ..."
    TxtMedian = 5703,    // "Median svartid: %1 ms (%2 items med tid)"
    TxtFast = 5704,      // "Svar på under %1 ms: %2"
    TxtChanged = 5705,   // "Ændrede svar: %1 items (%2)"
    TxtNoChanges = 5706, // "Ændrede svar: ingen"
    TxtPlot = 5707,      // "Svartid pr. item (sekunder)"
    TxtLegend = 5708,    // "Stiplet linje: grænsen på %1 ms. ..."
    TxtItem = 5709,      // "Item"
};

const QColor kBar(60, 90, 150);
const QColor kChangedBar(215, 120, 20);
const QColor kThreshold(190, 0, 0);

// Seconds as the axis writes them: whole seconds, or with one decimal below ten.
QString seconds(int ms)
{
    if (ms % 1000 == 0)
        return QString::number(ms / 1000);
    // Among the axis labels only half of 1000 and half of 5000 come here, as "0,5" and "2,5".
    return QString::number(ms / 1000.0, 'f', 1).replace(u'.', u',');
}

// The plot's rectangle in painter coordinates, without the labels, which lie outside it. x() gives
// the middle of an item's slot; items count from 1, so item 1 sits half a slot right of the axis.
struct PlotArea {
    int left, top, right, bottom;
    double x(int item) const { return left + (right - left) * (item - 0.5) / kItemCount; }
};

// The plot: bars of the times by item, the threshold, the axes with their labels. Returns
// the y below the item labels.
int drawPlot(ReportContext& ctx, const PlotArea& a, const ResponseTimes& times, int topMs,
             int thresholdMs)
{
    QPainter& p = ctx.painter();
    const QFont labelFont = reportFont(ctx, 12);
    const int th = textMetrics(labelFont).height;
    const double barWidth = double(a.right - a.left) / kItemCount;
    // Maps 0 to the bottom and topMs to the top; longer times are held at the top. With a height
    // of 220 and topMs 5000, 2500 ms lies 110 above the bottom. topMs must not be 0.
    const auto yOf = [&](int ms) {
        return a.bottom - double(a.bottom - a.top) * std::min(ms, topMs) / topMs;
    };

    p.setPen(Qt::NoPen);
    for (int item = 1; item <= kItemCount; ++item) {
        const ItemTime& t = times.items[size_t(item)];
        // An item without a time keeps its slot empty, so the other bars stay above their item
        // numbers.
        if (!t.timed())
            continue;
        const double y = yOf(t.milliseconds);
        const QColor colour = t.changes > 0 ? kChangedBar : kBar;
        p.setBrush(colour);
        const double x = a.left + barWidth * (item - 1);
        // The bar fills the middle 80 % of its slot, leaving a gap between neighbours.
        p.drawRect(QRectF(x + barWidth * 0.1, y, barWidth * 0.8, a.bottom - y));
        if (t.milliseconds > topMs) {
            // Longer than the axis: a small arrow above the bar's top.
            const double c = x + barWidth / 2;
            p.drawPolygon(QPolygonF{QPointF(c, a.top - 6), QPointF(c - 3, a.top - 1),
                                    QPointF(c + 3, a.top - 1)});
        }
    }
    p.setBrush(Qt::NoBrush);

    // Drawn after the bars so that they do not cover the line.
    p.setPen(QPen(kThreshold, 1, Qt::DashLine, Qt::FlatCap));
    const double ty = yOf(thresholdMs);
    p.drawLine(QPointF(a.left, ty), QPointF(a.right, ty));

    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a.left, a.top, a.left, a.bottom);
    p.drawLine(a.left, a.bottom, a.right, a.bottom);
    p.setFont(labelFont);
    {
        TextAlignScope right(ctx.dc, TaRight);
        for (const int ms : {0, topMs / 2, topMs}) {
            const int y = int(yOf(ms));
            p.drawLine(a.left - 4, y, a.left, y);
            // Moved up by half the text height to centre the label on its tick.
            textOutAt(ctx.dc, a.left - 6, y - th / 2, seconds(ms));
        }
    }
    {
        TextAlignScope centred(ctx.dc, TaCenter);
        // A fixed list: a number above kItemCount would be placed beyond the right end of the
        // axis.
        for (const int item : {1, 25, 50, 75, 100, 125, 150, 175}) {
            const int x = int(a.x(item));
            p.drawLine(x, a.bottom, x, a.bottom + 4);
            textOutAt(ctx.dc, x, a.bottom + 5, QString::number(item));
        }
        textOutAt(ctx.dc, (a.left + a.right) / 2, a.bottom + 5 + th, qStr(TxtItem));
    }
    // Room for two text lines: the item numbers and the axis title below them.
    return a.bottom + 5 + 2 * th;
}

} // namespace

ResponseSummary summarizeResponses(const ResponseTimes& times, int thresholdMs)
{
    ResponseSummary s;
    std::vector<int> ms;
    for (int item = 1; item <= kItemCount; ++item) {
        const ItemTime& t = times.items[size_t(item)];
        // Tested before the time, so a changed answer counts even when the item has no time.
        if (t.changes > 0)
            s.changedItems << item;
        if (!t.timed())
            continue;
        ms.push_back(t.milliseconds);
        // A time exactly at the threshold is not fast.
        if (t.milliseconds < thresholdMs)
            ++s.fastCount;
    }
    s.timed = int(ms.size());
    // Without times the median stays 0, and the indexing below is not reached.
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    const size_t mid = ms.size() / 2;
    // For 1200, 1800, 2500 and 9000, mid is 2 and the median (1800 + 2500) / 2 = 2150. The sum is
    // taken in 64 bits so that two large times cannot overflow int.
    s.medianMs = ms.size() % 2 ? ms[mid] : int((qint64(ms[mid - 1]) + ms[mid]) / 2);
    return s;
}

int responsePlotTopMs(const ResponseSummary& summary, int longestMs, int thresholdMs)
{
    const qint64 limit = std::max<qint64>(2 * qint64(thresholdMs), 4 * qint64(summary.medianMs));
    // With median 2000, threshold 1000 and longest 45000, the limit is 8000, so v is 8000 and the
    // axis ends at 10000. The outer max keeps the threshold line inside the plot.
    const qint64 v = std::max<qint64>(thresholdMs, std::min<qint64>(longestMs, limit));
    for (const int step : {1000, 2000, 5000, 10000, 20000, 30000})
        if (v <= step)
            return step;
    // Rounds up to whole minutes: 61000 gives 2, an axis of 120000. The cap of 1000 minutes keeps
    // the result within int.
    const qint64 minutes = (v + 59999) / 60000;
    return int(std::min<qint64>(minutes * 60000, 1000LL * 60000));
}

int responseTimeSection(ReportContext& ctx, int top)
{
    PainterScope scope(ctx.dc);
    const QFont captionFont = reportFont(ctx, 20);
    const QFont textFont = reportFont(ctx, 16);
    const QFont noteFont = reportFont(ctx, 14);
    const bool printer = ctx.printer();
    const int left = ctx.left;
    const int right = ctx.right;

    int y = writeParagraph(ctx, captionFont, top + 20, qStr(TxtCaption), left, 800) + 20;
    const ResponseTimes none;
    // A null pointer is treated like an empty set of times.
    const ResponseTimes& times = ctx.times ? *ctx.times : none;
    if (times.empty()) {
        y = writeParagraph(ctx, textFont, y, qStr(TxtNoTimes), left, right);
        // Integer division drops a part line, which the + 1 makes room for.
        return printer ? y : (y - top) / kScrollLine + 1;
    }

    // Read once, so the count, the axis, the dashed line and the texts use the same value.
    const int thresholdMs = installFastAnswerMs();
    const ResponseSummary s = summarizeResponses(times, thresholdMs);
    y = writeParagraph(ctx, noteFont, y, qStr(TxtMeasured), left, right) + 15;
    y = writeParagraph(ctx, textFont, y, qStr(TxtMedian).arg(s.medianMs).arg(s.timed), left,
                       right) +
        5;
    y = writeParagraph(ctx, textFont, y, qStr(TxtFast).arg(thresholdMs).arg(s.fastCount), left,
                       right) +
        5;
    QStringList changed;
    for (int item : s.changedItems)
        changed << QString::number(item);
    y = writeParagraph(ctx, textFont, y,
                       changed.isEmpty()
                           ? qStr(TxtNoChanges)
                           : qStr(TxtChanged).arg(changed.size()).arg(changed.join(u", ")),
                       left, right) +
        25;

    // If no time is above 0, the axis is chosen from the threshold alone.
    int longest = 0;
    for (const ItemTime& t : times.items)
        longest = std::max(longest, t.milliseconds);
    const int topMs = responsePlotTopMs(s, longest, thresholdMs);
    y = writeParagraph(ctx, noteFont, y, qStr(TxtPlot), left, right) + 15;
    // The 40 on the left hold the tick marks and the second labels, which are written leftwards
    // from the axis.
    const PlotArea area{left + 40, y, right - 10, y + (printer ? 220 : 160)};
    y = drawPlot(ctx, area, times, topMs, thresholdMs) + 10;
    y = writeParagraph(ctx, noteFont, y, qStr(TxtLegend).arg(thresholdMs), left, right);
    return printer ? y : (y - top) / kScrollLine + 1;
}
