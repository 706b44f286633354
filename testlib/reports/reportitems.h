#pragma once
// Items of a fixed list that the person answered true, as the scale details and the
// noteworthy answers list them.

#include <QByteArrayView>
#include <QList>
#include <QString>

// What the denial/complaint adjustment adds to the scale it applies to.
constexpr int kDenialAdjustment = 8;

// The entries of `items` (in list order) whose answer is '1'. Padding entries (0), numbers
// outside 1..175 and positions the answer string does not reach are never listed.
QList<int> itemsAnsweredTrue(const short* items, int count, QByteArrayView answers);

class QFont;
struct ReportContext;

// Writes a paragraph in the font from (left, y) within left..right and returns the y below
// it (the font stays selected).
int writeParagraph(ReportContext& ctx, const QFont& font, int y, const QString& text, int left,
                   int right);

// "Nej": no adjustment was made.
QString noText();
// The amount written "%d", or "Nej" when it is 0.
QString amountOrNo(int amount);
