#pragma once
// Report section 8, noteworthy answers: under six headings, the items of a fixed list that
// the person answered true. Works on the answer string alone.

#include <QByteArrayView>
#include <QList>

struct ReportContext;

constexpr int kNoteworthyCategories = 6;

struct NoteworthyCategory {
    int headingId = 0;
    QList<int> items; // answered true, in list order; empty: the "no answer" line
};

// The six categories in report order.
QList<NoteworthyCategory> noteworthyCategories(QByteArrayView answers);

// On a printer a line of the section (a heading, an item, the "no answers" line) starts a
// new page when its top would lie below this y; a heading moves on with its first line.
constexpr int kNoteworthyBreakY = 950;
bool noteworthyBreaksBefore(int y);

// Draws section 8 from top, breaking pages on paper; on paper returns the y below it (0
// when a page could not be started), on the screen (final y - top) / 12.
int DoNoteworthySection(ReportContext& ctx, int top);
