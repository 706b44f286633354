#pragma once
// Report section 10, response times: for a test answered on screen the median time from an
// item being shown to its answer, the number of answers given faster than the installation's
// threshold (kestrin-admin config --fast-answer-ms), the items whose answer was changed, and
// a plot of the time by item number. A test keyed from a paper form has no times, and the
// section says so.

#include "responsetimes.h"

#include <QList>

struct ReportContext;

struct ResponseSummary {
    int timed = 0;     // items with a time
    int medianMs = 0;  // the median of their times (the mean of the middle two for an even count)
    int fastCount = 0; // times below the threshold
    QList<int> changedItems; // items whose answer was changed, in item order
};
ResponseSummary summarizeResponses(const ResponseTimes& times, int thresholdMs);

// The top of the plot's time axis in milliseconds: a round value (1, 2, 5, 10, 20, 30 s, then
// whole minutes) at or above the longest time, but never below the threshold and never above
// what four times the median or twice the threshold call for, so that one long pause does
// not flatten the rest; longer times run off the top and are marked there.
int responsePlotTopMs(const ResponseSummary& summary, int longestMs, int thresholdMs);

// Draws section 10 from top; on paper returns the y below the plot, on the screen the
// section's height in scroll lines.
int responseTimeSection(ReportContext& ctx, int top);
