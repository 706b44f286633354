#include "validitysection.h"

#include "fonts.h"
#include "qstrings.h"
#include "reportframe.h"
#include "reportitems.h"
#include "scoring.h"
#include "textout.h"

#include <algorithm>

namespace {

enum ValidityText : int {
    TxtCaption = 732,            // "Validitetsskalaer og udeladelser"
    TxtOmissions = 740,          // "Udeladelser"
    TxtTotalOmissions = 741,     // "Totalt antal udeladte svar:"
    TxtRaw = 745,                // "Råscore"
    TxtFinalBR = 750,            // "Endelig base rate score"
    TxtNoteDisclosureLow = 187,  // "OBS! Åbenhed råscore < 34. ..."
    TxtNoteDisclosureHigh = 189, // "OBS! Åbenhed råscore > 178. ..."
    TxtNoteCaution = 186,        // "OBS! Base rate værdi > 75. ..."
    TxtNoteOmissions = 742,      // "Note: Antal udeladte svar bør være 0 ..."
    TxtNoteValidity = 746,       // "Note: Validitetsscore bør være 0 ..."
    TxtNoteDisclosure = 747,     // "Note: Åbenhed råscore bør være mellem 34 og 178 ..."
    TxtNoteAttention = 748,    // "Note: Det anbefales at være opmærksom, hvis BR score > 75 ..."
    TxtInvalidOmissions = 800, // "Hele denne besvarelse er ugyldig (udeladte svar > 11)."
    TxtInvalidValidity = 801,  // "Hele denne besvarelse er ugyldig (validitetsscore >= 2)."
    TxtDoubtfulValidity = 802, // "Denne besvarelse kan have tvivlsom validitet ..."
};

} // namespace

ValidityContent validityContent(const ScoreRecord& r)
{
    ValidityContent c;
    c.omissions = r.iTotalOmissions;
    // The notes follow the validity rules; only which side of the disclosure range X
    // left is read from the raw score.
    const ValidityRemarks v = judgeValidity(r);
    c.omissionNoteId = v.tooManyOmissions ? TxtInvalidOmissions : TxtNoteOmissions;

    int notes[4] = {TxtNoteValidity, TxtNoteDisclosure, TxtNoteAttention, TxtNoteAttention};
    if (v.validityDoubtful)
        notes[0] = TxtDoubtfulValidity;
    else if (v.validityInvalid)
        notes[0] = TxtInvalidValidity;
    if (v.disclosureOutOfRange)
        notes[1] = r.iRaw[ScaleX] < 34 ? TxtNoteDisclosureLow : TxtNoteDisclosureHigh;
    if (v.cautionY)
        notes[2] = TxtNoteCaution;
    if (v.cautionZ)
        notes[3] = TxtNoteCaution;

    for (int scale = ScaleV; scale <= ScaleZ; ++scale) {
        ValidityBlock& b = c.blocks[scale];
        b.scale = scale;
        b.titleId = kScales[scale].longNameId;
        b.noteId = notes[scale];
        b.raw = r.iRaw[scale];
        b.finalBR = r.iBR_value[scale];
        b.showBR = scale != ScaleV;
    }
    return c;
}

int DoValiditySection(ReportContext& ctx, int top)
{
    PainterScope scope(ctx.dc);
    const ValidityContent c = validityContent(ctx.scores);
    const QFont captionFont = reportFont(ctx, 20);
    const QFont titleFont = reportFont(ctx, 16, 700);
    const QFont textFont = reportFont(ctx, 16);
    const QFont noteFont = reportFont(ctx, 12);
    const int left = ctx.left;
    const int right = 650;

    int y = writeParagraph(ctx, captionFont, top + 20, qStr(TxtCaption), left, right);
    y = writeParagraph(ctx, titleFont, y + 20, qStr(TxtOmissions), left, right);
    const QString total = qStr(TxtTotalOmissions);
    const int row = y;
    y = writeParagraph(ctx, textFont, row, total, left, right);
    const int numberX = left + tessutil::textExtent(textFont, total) + 3;
    y = std::max(y,
                 writeParagraph(ctx, textFont, row, QString::number(c.omissions), numberX, right));
    y = writeParagraph(ctx, noteFont, y, qStr(c.omissionNoteId), left, right) + 30;

    const QString rawHeading = qStr(TxtRaw);
    const int second = left + tessutil::textExtent(textFont, rawHeading) + 30;
    for (const ValidityBlock& b : c.blocks) {
        y = writeParagraph(ctx, titleFont, y, qStr(b.titleId), left, right);
        // Raw score and final base rate, headings then values; V's second column is only
        // measured, so its block keeps the height of the others.
        const auto pair = [&](int at, const QString& first, const QString& other) {
            const int a = writeParagraph(ctx, textFont, at, first, left, right);
            const int bottom = b.showBR
                                   ? writeParagraph(ctx, textFont, at, other, second, right)
                                   : tessutil::measureTextOut(textFont, at, other, second, right);
            return std::max(a, bottom);
        };
        y = pair(y, rawHeading, qStr(TxtFinalBR));
        y = pair(y, QString::number(b.raw), QString::number(b.finalBR));
        y = writeParagraph(ctx, noteFont, y, qStr(b.noteId), left, right) + 30;
    }
    return ctx.printer() ? y : (y - top) / kScrollLine;
}
