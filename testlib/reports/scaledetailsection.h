#pragma once
// Report sections 4 to 7, the scale details: per clinical scale how its final base rate
// came about (raw score, unanswered items, base rate, the adjustments, final base rate)
// and which of its prototypical items the person answered true.

#include "scorerecord.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <span>

struct ReportContext;

constexpr int kFirstDetailSection = 4;
constexpr int kLastDetailSection = 7;

// The caption string of a detail section 4..7, and its scales in catalogue order.
int detailSectionCaptionId(int section);
std::span<const int> detailSectionScales(int section);

// One column of a scale block; boxes are x offsets from the left margin.
struct DetailColumn {
    int headingId = 0; // 0: the scale has no such column
    QString value;
    int headingLeft = 0, headingRight = 0;
    int valueLeft = 0, valueRight = 0;
};

struct ScaleDetail {
    int scale = 0;
    int titleId = 0;
    QString stars;  // "", "*" (final BR 75..84) or "**" (85 and more)
    int noteId = 0; // 786, 787 or 0 for no note
    std::array<DetailColumn, 6> columns;
    QList<int> prototypicalTrue; // the scale's prototypical items answered true, list order
};

// The block of one scale of a detail section.
ScaleDetail scaleDetail(int section, int scale, const ScoreRecord& record, int inpatientStatus,
                        QByteArrayView answers);

// Page breaks on a printer, before more of the section follows: after a block's values
// and notes (section 4 only, below 900) and after its prototypical items (below 750).
constexpr int kDetailBreakAfterValues = 900;
constexpr int kDetailBreakAfterItems = 750;
bool detailBreaksAfterValues(int section, int y, bool moreFollows);
bool detailBreaksAfterItems(int y, bool moreFollows);
// An item whose top would lie below this y starts a new page, so that a long list of items
// never runs into the footer. A scale that runs on to a new page (after its values or before
// an item) starts it with its title and ", fortsat" below the continued caption.
constexpr int kDetailItemBreakY = 950;
bool detailBreaksBeforeItem(int y);

// Draws detail section 4..7 from top, breaking pages on paper; on paper returns the y below
// it (0 when a page could not be started), on the screen (final y - top - 24) / 12.
int DoScaleDetailSection(ReportContext& ctx, int section, int top);
int personalityPatternSection(ReportContext& ctx, int top); // 4
int severePersonalitySection(ReportContext& ctx, int top);  // 5
int moderateSyndromeSection(ReportContext& ctx, int top);   // 6
int severeSyndromeSection(ReportContext& ctx, int top);     // 7
