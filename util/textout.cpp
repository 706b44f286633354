#include "textout.h"

#include "fonts.h"
#include "tessutil.h"
#include "utf8text.h"

#include <QPainter>

namespace tessutil {

namespace {

void drawRun(QPainter& painter, int align, int x, int y, const QString& text)
{
    if (text.isEmpty() || !painter.isActive())
        return;
    const QFont font = painter.font();
    const FontMetrics metrics = textMetrics(font);
    const int width = textExtent(font, text);

    int left = x;
    switch (align & TaHorizontalMask) {
    case TaRight:
        left = x - width;
        break;
    case TaCenter:
        left = x - width / 2;
        break;
    default:
        break;
    }
    int top = y;
    switch (align & TaVerticalMask) {
    case TaBaseline:
        top = y - metrics.ascent;
        break;
    case TaBottom:
        top = y - metrics.height;
        break;
    default:
        break;
    }

    // An opaque background fills the text cell first; the glyphs are then drawn
    // transparently so that nothing else is filled.
    const Qt::BGMode mode = painter.backgroundMode();
    if (mode == Qt::OpaqueMode) {
        painter.fillRect(QRect(left, top, width, metrics.height), painter.background());
        painter.setBackgroundMode(Qt::TransparentMode);
    }
    const qreal baseline = top + metrics.ascent;
    if (!text.contains(u'\t')) {
        painter.drawText(QPointF(left, baseline), text);
    } else {
        // A tab is an ordinary character with its measured advance; the painter would move
        // it on to the next tab stop, so the runs between tabs are placed one by one.
        qsizetype from = 0;
        while (from < text.size()) {
            qsizetype tab = text.indexOf(u'\t', from);
            if (tab < 0)
                tab = text.size();
            if (tab > from)
                painter.drawText(QPointF(left + textExtentF(font, text.left(from)), baseline),
                                 text.mid(from, tab - from));
            from = tab + 1;
        }
    }
    if (mode == Qt::OpaqueMode)
        painter.setBackgroundMode(mode);
}

// The words scanned for one line from `start`, and the width they reach.
struct WordScan {
    qsizetype wordStart = 0; // where the last scan step began
    qsizetype scanEnd = 0;   // where the last scan step ended
    int words = 0;
    int width = 0;
    bool reachedEnd = false;
};

// Collects words: each scan step passes one blank or reaches the end, so a run of blanks
// counts as that many empty words. The width tested leaves out the last character the scan
// passed: the blank after the word, or at the end of the text its final character. The
// width of the line so far is kept as a running sum of character advances, so each step
// adds only the characters it passed.
WordScan scanWords(const TextMeasure& measure, const QString& text, qsizetype start, int box)
{
    const qsizetype n = text.size();
    WordScan scan;
    scan.wordStart = start;
    scan.scanEnd = start;
    qsizetype summedTo = start; // the running sum covers start..summedTo
    double sum = 0;
    for (;;) {
        qsizetype p = scan.wordStart;
        while (p < n) {
            if (text[p++] == u' ')
                break;
        }
        ++scan.words;
        qsizetype measured = p > start ? p - 1 : start;
        if (measured > start && text[measured].isLowSurrogate() &&
            text[measured - 1].isHighSurrogate())
            --measured;
        sum = measure.addAdvances(sum, QStringView(text).mid(summedTo, measured - summedTo));
        summedTo = measured;
        scan.width = measure.widthOfSum(sum);
        scan.scanEnd = p;
        if (p >= n) {
            scan.reachedEnd = true;
            return scan;
        }
        if (scan.width >= box)
            return scan;
        scan.wordStart = p;
    }
}

// Lays out the paragraph and hands each line (its x, its top y and the text it writes,
// trailing blank included) to lineOut. Returns the y below the last line.
template <typename LineOut>
int layoutParagraph(const QFont& font, int topY, const QString& text, int left, int right,
                    int contX, LineOut lineOut)
{
    const TextMeasure measure(font);
    const FontMetrics& metrics = measure.metrics();
    const int lineStep = metrics.height + metrics.externalLeading;
    const qsizetype n = text.size();

    int x = left;
    int y = topY;
    qsizetype pos = 0;
    for (;;) {
        // A line starts at its first non-blank character (or at the end of the text).
        while (pos < n && text[pos] == u' ')
            ++pos;
        const qsizetype start = pos;
        const int box = right - x;
        const WordScan scan = scanWords(measure, text, start, box);

        // Where the line ends: the rest of the text when it fits; else before the last word
        // scanned; else (one word too wide on its own) after that word and its blank.
        qsizetype lineEnd = scan.scanEnd;
        if (scan.reachedEnd && scan.width < box)
            lineEnd = n;
        else if (scan.words > 1)
            lineEnd = scan.wordStart;

        lineOut(x, y, start, lineEnd);
        if (contX != 0)
            x = contX;
        y += lineStep + 2;
        if (lineEnd >= n)
            return y;
        pos = lineEnd;
    }
}

int paragraph(QPainter& painter, int align, int topY, const QString& text, int left, int right,
              bool draw, int contX)
{
    return layoutParagraph(painter.font(), topY, text, left, right, contX,
                           [&](int x, int y, qsizetype start, qsizetype end) {
                               if (draw)
                                   drawRun(painter, align, x, y, text.mid(start, end - start));
                           });
}

} // namespace

void textOutAt(DeviceContext& dc, int x, int y, const QString& text)
{
    drawRun(dc.painter, dc.textAlign, x, y, text);
}

void textOutAt(QPainter& painter, int x, int y, const QString& text)
{
    drawRun(painter, TaLeft | TaTop, x, y, text);
}

int textOut(DeviceContext& dc, int topY, const QString& text, int left, int right, bool draw,
            int contX)
{
    return paragraph(dc.painter, dc.textAlign, topY, text, left, right, draw, contX);
}

int textOut(QPainter& painter, int topY, const QString& text, int left, int right, bool draw,
            int contX)
{
    return paragraph(painter, TaLeft | TaTop, topY, text, left, right, draw, contX);
}

int measureTextOut(const QFont& font, int topY, const QString& text, int left, int right, int contX)
{
    return layoutParagraph(font, topY, text, left, right, contX,
                           [](int, int, qsizetype, qsizetype) {});
}

} // namespace tessutil

extern "C" int cDoTextOut(tessutil::DeviceContext* dc, int topY, const char* text, int leftX,
                          int rightX, int draw, int continuationX)
{
    if (!dc)
        return topY;
    return tessutil::textOut(*dc, topY, text ? tessutil::textFromUtf8(text) : QString(), leftX,
                             rightX, draw != 0, continuationX);
}
