#include "noteworthysection.h"

#include "content.h"
#include "fonts.h"
#include "qstrings.h"
#include "reportcontext.h"
#include "reportframe.h"
#include "reportitems.h"
#include "textout.h"

#include <QPainter>

namespace {

enum NoteworthyText : int {
    TxtNoAnswers = 183,    // "Ingen svar er markeret med 'R' under dette emne."
    TxtIntroduction = 184, // "Nedenfor er angivet bemærkelsesværdige svar (jf. ...)."
    TxtCaption = 738,      // Bemærkelseværdige ("kritiske") svar
};

} // namespace

QList<NoteworthyCategory> noteworthyCategories(QByteArrayView answers)
{
    // "Optaget af sit helbred" (177) to "Spiseforstyrrelser" (182).
    QList<NoteworthyCategory> categories;
    for (int category = 1; category <= kNoteworthyCategories; ++category) {
        NoteworthyCategory c;
        c.headingId = 176 + category;
        if (const ItemList* list = noteworthyList(category))
            c.items = itemsAnsweredTrue(list->items, list->count, answers);
        categories.append(c);
    }
    return categories;
}

bool noteworthyBreaksBefore(int y)
{
    return y > kNoteworthyBreakY;
}

int DoNoteworthySection(ReportContext& ctx, int top)
{
    PainterScope scope(ctx.dc);
    const QFont captionFont = reportFont(ctx, 20);
    const QFont headingFont = reportFont(ctx, 16, 700);
    const QFont textFont = reportFont(ctx, 16);
    const int left = ctx.left;
    const bool printer = ctx.printer();
    const QString caption = qStr(TxtCaption);

    int y = writeParagraph(ctx, captionFont, top + 20, caption, left, 800);
    y = writeParagraph(ctx, textFont, y + 20, qStr(TxtIntroduction), left, 700) + 20;
    // Item numbers are right-aligned at the width of the widest, "166.".
    const int n = tessutil::textExtent(textFont, QStringLiteral("166."));
    // On paper a line whose top would lie below the break line goes to a new page; false
    // when that page could not be started.
    const auto startLine = [&](int lineTop) {
        if (printer && noteworthyBreaksBefore(lineTop))
            y = continueOnNewPage(ctx, y, caption, captionFont, 800);
        return y != 0;
    };
    for (const NoteworthyCategory& category : noteworthyCategories(ctx.answers)) {
        // The heading keeps with its first line: it breaks where that line would.
        const QString heading = qStr(category.headingId);
        if (!startLine(tessutil::measureTextOut(headingFont, y, heading, left, 800) + 5))
            return 0;
        y = writeParagraph(ctx, headingFont, y, heading, left, 800) + 5;
        for (int item : category.items) {
            if (!startLine(y))
                return 0;
            ctx.painter().setFont(textFont);
            {
                tessutil::TextAlignScope right(ctx.dc, tessutil::TaRight);
                tessutil::textOutAt(ctx.dc, left + n, y, QStringLiteral("%1.").arg(item));
            }
            y = writeParagraph(ctx, textFont, y, qStr(item), left + n + 5, 650);
        }
        if (category.items.isEmpty()) {
            if (!startLine(y))
                return 0;
            y = writeParagraph(ctx, textFont, y, qStr(TxtNoAnswers), left, 800);
        }
        y += 20;
    }
    return printer ? y : (y - top) / kScrollLine;
}
