#pragma once
// Report section 3, adjustment scores: one block per base-rate adjustment with what it was
// based on and what it added, as a table of six blocks and four columns.

#include "scorerecord.h"

#include <QList>
#include <QString>
#include <array>

struct ReportContext;

struct AdjustmentBlock {
    int titleId = 0;
    std::array<int, 4> headingIds{};    // 0: the column has no heading in this block
    QList<std::array<QString, 4>> rows; // one row of values, two in the A/D block
};

// The six blocks of the section for one scoring and inpatient status.
std::array<AdjustmentBlock, 6> adjustmentBlocks(const ScoreRecord& record, int inpatientStatus);

// The text of an inpatient status 0..3 (empty for any other value).
QString inpatientStatusText(int inpatientStatus);

// The code of the highest clinical personality pattern 0..11 (" " for 0 and for any value
// outside the table).
QString highestPersonalityScaleCode(int highest);

// The section's height in scroll lines on the screen, whatever it draws.
constexpr int kAdjustmentScreenLines = 75;

// Draws section 3 from top; on paper returns the y below it, on the screen always
// kAdjustmentScreenLines.
int DoAdjustmentSection(ReportContext& ctx, int top);
