/*
 * Draws one section on the viewer's painter by wrapping it in a display device context and a
 * ReportContext, then calling the draw routine of the section's table entry.
 */
#include "viewersection.h"

#include "reportcontext.h"
#include "sections.h"

#include <QPainter>

int drawViewerSection(QPainter& painter, int section, int top, const TestPersonRecord& person,
                      const ScoreRecord& scores, QByteArrayView answers, const ResponseTimes* times)
{
    const ReportSection* entry = reportSection(section);
    if (!entry || !entry->draw)
        return 0;
    tessutil::DeviceContext dc(painter, tessutil::DtRasDisplay);
    ReportContext ctx{dc, person, scores, answers, kReportLeft, kViewerRight, nullptr, times};
    // Scrolled down 5 lines, section 2 starts at -60 + 10 = -50.
    return entry->draw(ctx, top + entry->viewerTopOffset);
}
