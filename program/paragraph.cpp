#include "paragraph.h"

#include <QFontMetrics>
#include <QPainter>

QList<ParagraphLine> DoBreakParagraph(const QString& text, int boxWidth,
                                      const std::function<int(const QString&)>& width)
{
    QList<ParagraphLine> lines;
    const int n = static_cast<int>(text.size());
    const auto blank = [&](int i) { return text.at(i) == u' '; };
    int pos = 0;
    for (;;) {
        int start = pos;
        while (start < n && blank(start))
            ++start;

        int candidate = -1; // end after the last word that fitted
        int r = start;
        int scanEnd = start;
        bool atEnd = false;
        for (;;) {
            int q = r;
            while (q < n && !blank(q))
                ++q;
            if (q >= n) {
                atEnd = true; // the last word: never measured
                break;
            }
            ++q; // past the blank
            scanEnd = q;
            if (q == n) {
                atEnd = true;
                break;
            }
            const int w = width(text.mid(start, q - 1 - start));
            if (w < boxWidth) {
                candidate = q;
                r = q;
            } else {
                break;
            }
        }

        int end;
        if (atEnd) {
            end = n;
        } else if (candidate >= 0) {
            end = candidate;
        } else {
            end = scanEnd; // a single over-long word with its blank
        }
        int drawEnd = end;
        while (drawEnd > start && blank(drawEnd - 1))
            --drawEnd;
        lines.append({start, drawEnd - start});
        if (atEnd)
            break;
        pos = end;
    }
    return lines;
}

void DoTextAt(QPainter& dc, int x, int y, const QString& text, bool rightAligned)
{
    const QFontMetrics fm(dc.font());
    const int left = rightAligned ? x - fm.horizontalAdvance(text) : x;
    dc.drawText(QPoint(left, y + fm.ascent()), text);
}

int DoParagraphOut(const QString& text, QPainter& dc, int top, int left, int right)
{
    const QFontMetrics fm(dc.font());
    const auto width = [&fm](const QString& run) { return fm.horizontalAdvance(run); };
    int y = top;
    for (const ParagraphLine& line : DoBreakParagraph(text, right - left, width)) {
        DoTextAt(dc, left, y, text.mid(line.start, line.length));
        y += fm.height() + 2;
    }
    return y;
}

void DoPaintBands(QPainter& dc, int edge)
{
    dc.save();
    dc.setPen(Qt::NoPen);
    dc.fillRect(QRect(QPoint(0, 0), QPoint(799, edge - 1)), QColor(207, 224, 243));
    dc.fillRect(QRect(QPoint(0, edge), QPoint(799, edge + 4)), QColor(255, 255, 255));
    dc.fillRect(QRect(QPoint(0, edge + 5), QPoint(799, edge + 499)), QColor(232, 217, 187));
    dc.restore();
}
