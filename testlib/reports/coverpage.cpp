// The cover page of a printed report: title artwork, the validity remarks when any apply,
// and the test person's particulars.
#include "adjustmentsection.h"
#include "drawing.h"
#include "qstrings.h"
#include "reportframe.h"
#include "sections.h"

#include <QPainter>

// One running y goes through the page from top to bottom: each block starts where the one before
// ended, so remarks that take more lines push the particulars down by as much. The artwork lies
// apart from this, at top + 40 with height 274, and ends at top + 314, above the first text at top
// + 420.
int DoCoverPage(ReportContext& ctx, int top)
{
    tessutil::DeviceContext& dc = ctx.dc;
    QPainter& p = ctx.painter();
    PainterScope scope(dc);
    tessutil::setTextAlign(dc, tessutil::TaLeft);
    const TestPersonRecord& person = ctx.person;

    DoReportBitmap(dc, ctx.left + 140, top + 40, 382, 274, 118);
    const int x = ctx.left + 100;
    int y = top + 420;

    const QString face = reportFace(ctx);
    // The call with draw false only asks whether a remark applies, so that heading 730 never
    // stands alone; without remarks the particulars start at top + 420.
    if (DoValidityRemarks(dc, ctx.scores, x, y, face, false)) {
        p.setFont(reportFont(ctx, 26, 700));
        y = tessutil::textOut(dc, y, qStr(730), x, ctx.right, true);
        y = DoValidityRemarks(dc, ctx.scores, x, y + 10, face, true) + 20;
    }

    const QFont labelFont = reportFont(ctx, 12);
    const QFont valueFont = reportFont(ctx, 16, 700);
    const struct {
        int label;
        QString value;
    } pairs[] = {
        {720, person.NAME},
        {722, QString::number(person.AGE)},
        {721, sexText(person.SEX)},
        {723, person.SZID},
        {758, inpatientStatusText(person.inpatientStatus)},
        {725, person.TESTLEADER},
        {726, person.OTHER},
        {727, reportDate(person.testDay, person.testMonth, person.testYear)},
    };
    bool first = true;
    for (const auto& pair : pairs) {
        if (!first)
            y += 4;
        first = false;
        p.setFont(labelFont);
        y = tessutil::textOut(dc, y, qStr(pair.label), x, ctx.right, true);
        p.setFont(valueFont);
        y = tessutil::textOut(dc, y, pair.value, x, ctx.right, true);
    }
    // On the screen the division drops the remainder: a height of 610 gives 50 scroll lines.
    return ctx.printer() ? y : (y - top) / kScrollLine;
}
