/*
 * Draws a caption, an introduction and a grid with the recorded answer of every item from 1 to
 * kItemCount. DoAllAnswersSection measures the text height once and passes it to answerCell, which
 * derives each position from the item number, so no item depends on where the one before it was
 * drawn. answerLetter supplies the letter.
 */
#include "allanswerssection.h"

#include "fonts.h"
#include "qstrings.h"
#include "records.h"
#include "reportcontext.h"
#include "reportframe.h"
#include "reportitems.h"
#include "textout.h"

#include <QPainter>
#include <iterator>

namespace {

enum AllAnswersText : int {
    TxtCaption = 910,      // "Alle svar"
    TxtIntroduction = 911, // "Følgende svar er registreret for hvert spørgsmål."
};

} // namespace

QString answerLetter(QByteArrayView answers, int item)
{
    // Item i sits at index i and index 0 is no item, so 175 items need 176 characters; with a
    // shorter string the last ones come out as "-".
    const char answer = item >= 1 && item < answers.size() ? answers[item] : kAnswerNone;
    switch (answer) {
    case kAnswerTrue:
        return QStringLiteral("R");
    case kAnswerFalse:
        return QStringLiteral("F");
    default:
        return QStringLiteral("-");
    }
}

AnswerCell answerCell(int item, int base, int y0, int t)
{
    // The six columns: first item and x offset.
    static constexpr struct {
        int first;
        int offset;
    } columns[] = {{1, 20}, {31, 80}, {61, 140}, {91, 220}, {121, 300}, {151, 380}};
    int column = 0;
    while (column + 1 < int(std::size(columns)) && item >= columns[column + 1].first)
        ++column;
    // Item 37 is row 7 of the second column with one gap, so its y is y0 + 5 + 7t. Rows count from
    // 1, which puts the first one a text height below y0.
    const int row = item - columns[column].first + 1;
    // 5 units before every item that starts a block of five, except the column's first.
    const int gaps = (row - 1) / 5;
    const int x = base + columns[column].offset;
    return {x - 1, x + 1, y0 + 5 * gaps + row * t};
}

int DoAllAnswersSection(ReportContext& ctx, int top)
{
    PainterScope scope(ctx.dc);
    const QFont captionFont = reportFont(ctx, 20);
    const QFont font = reportFont(ctx, 14);
    const bool printer = ctx.printer();

    int y = printer ? top + 30 : top;
    y = writeParagraph(ctx, captionFont, y, qStr(TxtCaption), 80, 800);
    const int t = tessutil::textMetrics(font).height;
    const int y0 = writeParagraph(ctx, font, y + 10, qStr(TxtIntroduction), 80, 800);

    const int base = ctx.left + 15;
    int last = y0;
    for (int item = 1; item <= kItemCount; ++item) {
        const AnswerCell cell = answerCell(item, base, y0, t);
        {
            // The inner braces end the right alignment before the letter is written, which has to
            // start at its own x.
            tessutil::TextAlignScope right(ctx.dc, tessutil::TaRight);
            tessutil::textOutAt(ctx.dc, cell.numberRight, cell.y, QStringLiteral("%1:").arg(item));
        }
        tessutil::textOutAt(ctx.dc, cell.letterLeft, cell.y,
                            QStringLiteral(" ") + answerLetter(ctx.answers, item));
        last = cell.y;
    }
    return printer ? last : allAnswersScreenLines(t);
}
