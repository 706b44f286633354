#include "adjustmentsection.h"

#include "qstrings.h"
#include "reportcontext.h"
#include "reportframe.h"
#include "reportitems.h"

#include <algorithm>

namespace {

enum AdjustmentText : int {
    TxtCaption = 733,         // "Justeringsscorer"
    TxtRaw = 745,             // "Råscore"
    TxtDisclosure1to8B = 749, // "Åbenhed 1-8B justering"
    TxtFinalBR = 750,         // "Endelig base rate score"
    TxtAdj1to8B = 751,        // "Skala 1-8B justering"
    TxtDisclosureSToPP = 752, // "Åbenhed S-PP justering"
    TxtAdjSToPP = 753,        // "Skala S-PP justering"
    TxtAD = 754,              // "Angst/Dysthymi justering"
    TxtAtLeast75 = 755,       // ">= 75"
    TxtADContinued = 756,     // "Angst/Dysthymi justering (fortsat)"
    TxtADValue = 757,         // "A/D værdi"
    TxtInpatient = 758,       // "Indlæggelse"
    TxtAdj2B8BC = 759,        // "Skala 2B, 8B, C justering"
    TxtAdj2AS = 760,          // "Skala 2A, S justering"
    TxtInpatientBlock = 774,  // "Indlagt patient justering SS, CC, PP"
    TxtAdjSS = 775,           // "Skala SS justering"
    TxtAdjCC = 776,           // "Skala CC justering"
    TxtAdjPP = 777,           // "Skala PP justering"
    TxtDenialBlock = 778,     // "Fornægtelse/klager justering"
    TxtHighestScale = 779,    // "Højest rangerende skala for kliniske personlighedsmønstre"
    TxtScaleAdj = 780,        // "Skala justering"
    TxtAnxiety = 809,         // "Angst (Skala A)"
    TxtDysthymia = 810,       // "Dysthymi (Skala D)"
    TxtStatus1 = 811,         // "Ambulant eller indlagt med Akse I varighed af mere end 4 uger"
    TxtStatus2 = 812,         // "Indlagt med Akse I varighed af mindre end 1 uge"
    TxtStatus3 = 813,         // "Indlagt med Akse I varighed af 1-4 uger"
    TxtStatus0 = 815,         // "Ikke indlagt"
    TxtYes = 5400,            // "Ja"
    TxtNotApplicable = 5402,  // "N/A"
    TxtScaleCode = 5403,      // "Skala %1"
};

QString number(int value)
{
    return QString::number(value);
}

} // namespace

QString inpatientStatusText(int inpatientStatus)
{
    static constexpr int ids[] = {TxtStatus0, TxtStatus1, TxtStatus2, TxtStatus3};
    if (inpatientStatus < 0 || inpatientStatus > 3)
        return {};
    return qStr(ids[inpatientStatus]);
}

QString highestPersonalityScaleCode(int highest)
{
    // iHighestPersonalityScale 1..11 are the scales 1..8B of the catalogue.
    if (highest < 1 || highest > kLastPersonalityScale - kFirstClinicalScale + 1)
        return QStringLiteral(" ");
    return QString::fromLatin1(scaleCode(kFirstClinicalScale + highest - 1));
}

std::array<AdjustmentBlock, 6> adjustmentBlocks(const ScoreRecord& r, int inpatientStatus)
{
    const QString no = noText();
    const QString status = inpatientStatusText(inpatientStatus);
    const int a = r.iBR_value[ScaleA];
    const int d = r.iBR_value[ScaleD];
    const bool adHigh = a >= 75 || d >= 75;
    const auto yesNo = [](bool yes) { return yes ? qStr(TxtYes) : noText(); };
    const InpatientAmounts inpatient = inpatientAmounts(inpatientStatus);
    const QString xRaw = number(r.iRaw[ScaleX]);
    const QString xBR = number(r.iBR_value[ScaleX]);

    std::array<AdjustmentBlock, 6> b;
    b[0] = {TxtDisclosure1to8B,
            {TxtRaw, TxtFinalBR, TxtAdj1to8B, 0},
            {{xRaw, xBR, amountOrNo(r.iDisclosureAdj1to8B), QString()}}};
    b[1] = {TxtDisclosureSToPP,
            {TxtRaw, TxtFinalBR, TxtAdjSToPP, 0},
            {{xRaw, xBR, amountOrNo(r.iDisclosureAdjSToPP), QString()}}};
    b[2] = {TxtAD,
            {0, TxtFinalBR, TxtAtLeast75, 0},
            {{qStr(TxtAnxiety), number(a), yesNo(a >= 75), QString()},
             {qStr(TxtDysthymia), number(d), yesNo(d >= 75), QString()}}};
    b[3] = {TxtADContinued,
            {TxtADValue, TxtInpatient, TxtAdj2B8BC, TxtAdj2AS},
            {{adHigh ? number(r.iADValue) : qStr(TxtNotApplicable), status,
              adHigh ? number(r.iADAdj2B8BC) : no, adHigh ? number(r.iADAdj2AS) : no}}};
    b[4] = {
        TxtInpatientBlock,
        {TxtInpatient, TxtAdjSS, TxtAdjCC, TxtAdjPP},
        {{status, amountOrNo(inpatient.ss), amountOrNo(inpatient.cc), amountOrNo(inpatient.pp)}}};
    b[5] = {TxtDenialBlock,
            {TxtHighestScale, TxtScaleAdj, 0, 0},
            {{qStr(TxtScaleCode).arg(highestPersonalityScaleCode(r.iHighestPersonalityScale)),
              r.iDenialApplied ? QString::number(kDenialAdjustment) : no, QString(), QString()}}};
    return b;
}

int DoAdjustmentSection(ReportContext& ctx, int top)
{
    PainterScope scope(ctx.dc);
    const QFont captionFont = reportFont(ctx, 20);
    const QFont titleFont = reportFont(ctx, 16, 700);
    const QFont headingFont = reportFont(ctx, 16, 0, true);
    const QFont valueFont = reportFont(ctx, 16);
    const int left = ctx.left;
    // The four column boxes.
    const int columnLeft[4] = {left, left + 170, left + 340, left + 510};
    const int columnWidth = 150;

    int y = writeParagraph(ctx, captionFont, top + 20, qStr(TxtCaption), left, 650) + 20;
    for (const AdjustmentBlock& b : adjustmentBlocks(ctx.scores, ctx.person.inpatientStatus)) {
        y = writeParagraph(ctx, titleFont, y, qStr(b.titleId), left, 650) + 5;
        int below = y;
        for (int c = 0; c < 4; ++c)
            if (b.headingIds[c])
                below = std::max(below, writeParagraph(ctx, headingFont, y, qStr(b.headingIds[c]),
                                                       columnLeft[c], columnLeft[c] + columnWidth));
        y = below;
        for (const auto& row : b.rows) {
            for (int c = 0; c < 4; ++c)
                below = std::max(below, writeParagraph(ctx, valueFont, y, row[c], columnLeft[c],
                                                       columnLeft[c] + columnWidth));
            y = below;
        }
        y += 30;
    }
    return ctx.printer() ? y : kAdjustmentScreenLines;
}
