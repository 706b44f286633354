#pragma once
// Report section 2, validity scales and omissions: the omissions with their note, then the
// validity scale V and the modifying scales X, Y and Z with raw score, final base rate and
// the note that states the rule of thumb or warns that it is broken.

#include "scorerecord.h"

#include <array>

struct ReportContext;

struct ValidityBlock {
    int scale = 0;   // V, X, Y or Z
    int titleId = 0; // the scale's long name
    int noteId = 0;
    int raw = 0;
    int finalBR = 0;
    bool showBR = true; // V has no base rate: its second column is measured, not drawn
};

struct ValidityContent {
    int omissions = 0;
    int omissionNoteId = 0;
    std::array<ValidityBlock, 4> blocks; // V, X, Y, Z
};

// The texts of the section for one scoring.
ValidityContent validityContent(const ScoreRecord& record);

// Draws section 2 from top; on paper returns the y below it, on the screen its height in
// scroll lines, (final y - top) / 12.
int DoValiditySection(ReportContext& ctx, int top);
