#pragma once
// The report sections by number (1 score overview ... 9 all answers, 10 response times), as
// the viewer's list, the print selection and kestrin-admin report know them. A section
// without a routine yet has a null entry: the viewer and the job pass it by, the command line
// refuses it.

#include "kestrin_q.h"
#include "reportcontext.h"

using SectionDraw = int (*)(ReportContext& ctx, int top);

struct ReportSection {
    int number;          // 1..10
    int titleId;         // its text in the viewer's list and the print selection
    SectionDraw draw;    // null until written
    int viewerTopOffset; // the viewer draws it from -12 x scroll position + this
};

// The entry of section 1..10; nullptr for other numbers.
const ReportSection* reportSection(int number);
// Whether section 1..10 can be drawn.
bool sectionAvailable(int number);

// The sections and the cover (the cover has no number and is only printed).
int DoCoverPage(ReportContext& ctx, int top);
int DoProfileSection(ReportContext& ctx, int top);
