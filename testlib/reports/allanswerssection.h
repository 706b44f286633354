#pragma once
// Report section 9, all answers: the answer recorded for each of the 175 items, as a grid
// of six columns of item numbers with a one-letter answer, set in blocks of five.

#include <QByteArrayView>
#include <QString>

struct ReportContext;

// "R" for '1' (true), "F" for '2' (false), "-" for an unanswered item (and for any other
// character or a position the string does not reach).
QString answerLetter(QByteArrayView answers, int item);

// Where the grid writes one item: the number right-aligned at numberRight, the letter
// left-aligned at letterLeft, both with their top at y. base is the grid's base x, y0 the y
// below the section's introduction, t the text height of the grid's font.
struct AnswerCell {
    int numberRight = 0;
    int letterLeft = 0;
    int y = 0;
};
AnswerCell answerCell(int item, int base, int y0, int t);

// The section's height in scroll lines on the screen.
inline int allAnswersScreenLines(int t)
{
    return (t * 30 + 60) / 12;
}

// Draws section 9 from top; on paper returns the y of the last row written, on the screen
// allAnswersScreenLines of the grid font.
int DoAllAnswersSection(ReportContext& ctx, int top);
