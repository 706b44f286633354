#include "allanswerssection.h"

#include "records.h"

#include <iterator>

QString answerLetter(QByteArrayView answers, int item)
{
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
    const int row = item - columns[column].first + 1;
    // 5 units before every item that starts a block of five, except the column's first.
    const int gaps = (row - 1) / 5;
    const int x = base + columns[column].offset;
    return {x - 1, x + 1, y0 + 5 * gaps + row * t};
}
