#include "paragraph.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// One line's scan: where its words end and whether it reaches the end of the text.
struct LineScan {
    int candidate = -1; // the end after the last word that fitted
    int scanEnd = 0;    // the end after the word that did not fit, with its blank
    bool atEnd = false; // the text's last word joins this line
};

bool isBlank(const QString& text, int i)
{
    return text.at(i) == u' ';
}

// Scans the words of the line that starts at `start`: each word with the blank after it is
// measured from the line's start; the text's last word is never measured.
LineScan scanLine(const QString& text, int start, int boxWidth,
                  const std::function<int(const QString&)>& width)
{
    const int n = static_cast<int>(text.size());
    LineScan scan;
    scan.scanEnd = start;
    int r = start;
    for (;;) {
        int q = r;
        while (q < n && !isBlank(text, q))
            ++q;
        if (q >= n || q + 1 == n) {
            // The last word (with or without a blank after it): never measured.
            if (q < n)
                scan.scanEnd = q + 1;
            scan.atEnd = true;
            return scan;
        }
        ++q; // past the blank
        scan.scanEnd = q;
        if (width(text.mid(start, q - 1 - start)) >= boxWidth)
            return scan;
        scan.candidate = q;
        r = q;
    }
}

} // namespace

QList<ParagraphLine> breakParagraph(const QString& text, int boxWidth,
                                    const std::function<int(const QString&)>& width)
{
    QList<ParagraphLine> lines;
    const int n = static_cast<int>(text.size());
    int pos = 0;
    for (;;) {
        int start = pos;
        while (start < n && isBlank(text, start))
            ++start;
        const LineScan scan = scanLine(text, start, boxWidth, width);
        // At the end everything; otherwise up to the last word that fitted, or a single
        // over-long word with its blank.
        const int end = scan.atEnd ? n : scan.candidate >= 0 ? scan.candidate : scan.scanEnd;
        int drawEnd = end;
        while (drawEnd > start && isBlank(text, drawEnd - 1))
            --drawEnd;
        lines.append({start, drawEnd - start});
        if (scan.atEnd)
            break;
        pos = end;
    }
    return lines;
}

void textAt(QPainter& dc, int x, int y, const QString& text, bool rightAligned)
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
    for (const ParagraphLine& line : breakParagraph(text, right - left, width)) {
        textAt(dc, left, y, text.mid(line.start, line.length));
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
