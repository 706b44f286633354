/*
 * Small helpers for report sections: picking the items answered true out of a list, writing a
 * paragraph, and wording an adjustment amount.
 */
#include "reportitems.h"

#include "qstrings.h"
#include "records.h"
#include "reportcontext.h"
#include "textout.h"

#include <QPainter>

QList<int> itemsAnsweredTrue(const short* items, int count, QByteArrayView answers)
{
    QList<int> found;
    for (int i = 0; i < count; ++i) {
        const int item = items[i];
        // Item numbers index the answers directly, so item 175 needs 176 characters; the size test
        // must come before the read.
        if (item >= 1 && item <= kItemCount && item < answers.size() &&
            answers[item] == kAnswerTrue)
            found.append(item);
    }
    return found;
}

int writeParagraph(ReportContext& ctx, const QFont& font, int y, const QString& text, int left,
                   int right)
{
    ctx.painter().setFont(font);
    return tessutil::textOut(ctx.dc, y, text, left, right, true);
}

QString noText()
{
    return qStr(5401); // "Nej"
}

QString amountOrNo(int amount)
{
    return amount != 0 ? QString::number(amount) : noText();
}
