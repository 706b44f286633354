// The four base-rate adjustments of the clinical scales, in the order the scoring runs them:
// disclosure, anxiety/dysthymia, inpatient, denial/complaint.
#include "scoring.h"

#include <algorithm>
#include <iterator>

int DoClampBR(int br)
{
    return std::clamp(br, 0, 115);
}

static void addClamped(ScoreRecord& r, int scale, int amount)
{
    // Clamping after each addition makes the order of the adjustments matter: 110 with +10 and
    // then -10 goes to 115 and ends at 105, not 110.
    r.iBR_value[scale] = DoClampBR(r.iBR_value[scale] + amount);
}

// --- disclosure -------------------------------------------------------------------------------

DisclosureRow disclosureAmounts(int xRaw)
{
    // Scores below 34 and from 179 up have fixed amounts; only 34 to 178 go through the table. The
    // score itself is returned in place of a row's bound.
    if (xRaw < 34)
        return {xRaw, 20, 10};
    if (xRaw >= 179)
        return {xRaw, -20, -11};
    for (int i = 0; i + 1 < content::kDisclosureRows; ++i) {
        const DisclosureRow& next = content::kDisclosureTable[i + 1];
        // The lower bound is excluded and the upper included, so a score equal to a bound takes
        // that bound's row. The first row's amounts are never returned; its bound only serves as
        // the lower edge of the second row.
        if (content::kDisclosureTable[i].bound < xRaw && xRaw <= next.bound)
            return {xRaw, next.amount1to8B, next.amountSToPP};
    }
    return {xRaw, 0, 0};
}

void DoAdjustDisclosure(ScoreRecord& r, int xRaw)
{
    r.iDisclosureAdj1to8B = 0;
    r.iDisclosureAdjSToPP = 0;
    const DisclosureRow amounts = disclosureAmounts(xRaw);
    r.iDisclosureAdj1to8B = amounts.amount1to8B;
    r.iDisclosureAdjSToPP = amounts.amountSToPP;
    // Runs with amounts of 0 as well, so every clinical BR is within 0..115 afterwards.
    for (int scale = kFirstClinicalScale; scale <= kLastPersonalityScale; ++scale)
        addClamped(r, scale, r.iDisclosureAdj1to8B);
    // ScaleS follows Scale8B directly in the scale order, so the two loops together change each
    // clinical scale exactly once.
    for (int scale = ScaleS; scale <= kLastClinicalScale; ++scale)
        addClamped(r, scale, r.iDisclosureAdjSToPP);
}

// --- anxiety/dysthymia ------------------------------------------------------------------------

namespace {
// Outpatient (status 0 or 1). Values of 80 or more give -15 and -10 without a lookup.
const BoundRow kOut2B8BC[] = {{0, 0},    {9, -1},   {14, -2},  {19, -3}, {24, -4},  {29, -5},
                              {34, -6},  {39, -7},  {44, -8},  {49, -9}, {54, -10}, {59, -11},
                              {64, -12}, {69, -13}, {74, -14}, {80, -15}};
// The last bound is 79 because adAmount2AS answers 80 and above before it looks here.
const BoundRow kOut2AS[] = {{0, 0},   {15, -1}, {23, -2}, {31, -3}, {39, -4},
                            {47, -5}, {55, -6}, {63, -7}, {71, -8}, {79, -9}};
// Inpatient with an axis I episode of less than one week (status 2).
const BoundRow kIn2_2B8BC[] = {{0, 0},    {4, -1},   {7, -2},   {9, -3},  {12, -4},  {14, -5},
                               {17, -6},  {19, -7},  {22, -8},  {24, -9}, {27, -10}, {29, -11},
                               {32, -12}, {34, -13}, {37, -14}, {80, -15}};
// The last row covers a wide range: 60 to 80 all give -15.
const BoundRow kIn2_2AS[] = {{0, 0},    {7, -1},   {11, -2},  {15, -3}, {19, -4},  {23, -5},
                             {27, -6},  {31, -7},  {35, -8},  {39, -9}, {43, -10}, {47, -11},
                             {51, -12}, {55, -13}, {59, -14}, {80, -15}};
// Inpatient with an axis I episode of one to four weeks (status 3).
const BoundRow kIn3_2B8BC[] = {{3, 0},    {6, -1},   {9, -2},   {13, -3}, {16, -4},  {19, -5},
                               {23, -6},  {26, -7},  {29, -8},  {33, -9}, {36, -10}, {39, -11},
                               {43, -12}, {46, -13}, {49, -14}, {80, -15}};
// The first bound is 5, so values up to 5 match no pair of rows and 2A and S get no addition; 6 is
// the first value that gives -1.
const BoundRow kIn3_2AS[] = {{5, 0},    {10, -1},  {15, -2},  {21, -3}, {26, -4},  {31, -5},
                             {37, -6},  {42, -7},  {47, -8},  {53, -9}, {58, -10}, {63, -11},
                             {69, -12}, {74, -13}, {79, -14}, {80, -15}};

// The closing flag marks the set whose values of 80 or more have fixed amounts. std::size ties
// each row count to its table, so rows can be added without changing a number here.
const ADTableSet kOutpatient{kOut2B8BC, int(std::size(kOut2B8BC)), kOut2AS, int(std::size(kOut2AS)),
                             true};
const ADTableSet kInpatient2{kIn2_2B8BC, int(std::size(kIn2_2B8BC)), kIn2_2AS,
                             int(std::size(kIn2_2AS)), false};
const ADTableSet kInpatient3{kIn3_2B8BC, int(std::size(kIn3_2B8BC)), kIn3_2AS,
                             int(std::size(kIn3_2AS)), false};

// The amount of row i+1 for the first i with bound(i) < value <= bound(i+1).
bool lookup(const BoundRow* rows, int count, int value, int* amount)
{
    // With kOut2B8BC a value of 12 lies above 9 and not above 14, so it gives -2. A value at or
    // below the first bound finds nothing, and *amount is then left as it was.
    for (int i = 0; i + 1 < count; ++i)
        if (rows[i].bound < value && value <= rows[i + 1].bound) {
            *amount = rows[i + 1].value;
            return true;
        }
    return false;
}
} // namespace

const ADTableSet& adTableSet(int inpatientStatus)
{
    switch (inpatientStatus) {
    case 2:
        return kInpatient2;
    case 3:
        return kInpatient3;
    default:
        return kOutpatient; // 1, and 0 in older data
    }
}

bool adAmount2B8BC(const ADTableSet& set, int adValue, int* amount)
{
    if (set.outpatient && adValue >= 80) {
        *amount = -15;
        return true;
    }
    // The cap lets a larger value take the last row. With A and D both at most 115 the value
    // cannot pass 115 + 115 - 150 = 80 anyway.
    return lookup(set.ia2B8BC, set.rows2B8BC, std::min(adValue, 80), amount);
}

bool adAmount2AS(const ADTableSet& set, int adValue, int* amount)
{
    // This has to come before the lookup: a value capped at 80 lies beyond the last outpatient
    // bound of 79 and would find no row.
    if (set.outpatient && adValue >= 80) {
        *amount = -10;
        return true;
    }
    return lookup(set.ia2AS, set.rows2AS, std::min(adValue, 80), amount);
}

void DoAdjustAD(ScoreRecord& r, int inpatientStatus)
{
    r.iADValue = 0;
    const int a = r.iBR_value[ScaleA];
    const int d = r.iBR_value[ScaleD];
    // Below 75 on both scales nothing is adjusted, and the 0 stored above stands as the result.
    if (a < 75 && d < 75)
        return;
    // The value is the excess over 75, summed when both scales reach it. A 85 with D 90 gives 25,
    // which for an outpatient means -5 on 2B, 8B and C and -3 on 2A and S; A 85 with D 60 gives
    // 10. A single scale at exactly 75 gives 0, which finds no row.
    const int value = a >= 75 && d >= 75 ? a + d - 150 : (a >= 75 ? a - 75 : d - 75);
    const ADTableSet& set = adTableSet(inpatientStatus);
    int amount = 0;
    if (adAmount2B8BC(set, value, &amount)) {
        r.iADAdj2B8BC = amount;
        r.iBR_value[Scale2B] += amount;
        r.iBR_value[Scale8B] += amount;
        r.iBR_value[ScaleC] += amount;
    }
    if (adAmount2AS(set, value, &amount)) {
        r.iADAdj2AS = amount;
        r.iBR_value[Scale2A] += amount;
        r.iBR_value[ScaleS] += amount;
    }
    r.iADValue = value;
    // One clamp at the end is enough, since each of these five scales has had at most one
    // addition.
    for (int scale : {Scale2A, Scale2B, Scale8B, ScaleS, ScaleC})
        r.iBR_value[scale] = DoClampBR(r.iBR_value[scale]);
}

// --- inpatient --------------------------------------------------------------------------------

InpatientAmounts inpatientAmounts(int inpatientStatus)
{
    switch (inpatientStatus) {
    case 2:
        return {6, 10, 4};
    case 3:
        return {4, 8, 2};
    default:
        return {};
    }
}

void DoAdjustInpatient(ScoreRecord& r, int inpatientStatus)
{
    // Any other status leaves the record untouched.
    if (inpatientStatus != 2 && inpatientStatus != 3)
        return;
    const InpatientAmounts amounts = inpatientAmounts(inpatientStatus);
    addClamped(r, ScaleSS, amounts.ss);
    addClamped(r, ScaleCC, amounts.cc);
    addClamped(r, ScalePP, amounts.pp);
}

// --- denial/complaint -------------------------------------------------------------------------

// Whether the scale's BR is at least that of each of the other ten personality scales.
static bool atLeastAllOthers(const ScoreRecord& r, int scale)
{
    // Only a strictly higher BR fails the test, so scales that share the top value all pass and
    // the caller has to settle the tie.
    for (int other = kFirstClinicalScale; other <= kLastPersonalityScale; ++other)
        if (other != scale && r.iBR_value[other] > r.iBR_value[scale])
            return false;
    return true;
}

void DoAdjustDenial(ScoreRecord& r)
{
    bool flag4 = atLeastAllOthers(r, Scale4);
    bool flag5 = atLeastAllOthers(r, Scale5);
    bool flag7 = atLeastAllOthers(r, Scale7);
    // Ties: 7 wins over 4 and 5, 4 over 5.
    if (flag4 && flag5)
        flag5 = false;
    if (flag5 && flag7)
        flag5 = false;
    // With all three tied, the first step drops 5, the second finds nothing left to do and this
    // one drops 4, so 7 remains.
    if (flag4 && flag7)
        flag4 = false;

    // At most one flag is still set here, so the order of this choice does not matter.
    const int scale = flag4 ? Scale4 : flag5 ? Scale5 : flag7 ? Scale7 : -1;
    if (scale != -1) {
        // iaScalesRangordning: a scale among 2A, 2B, 6A, 6B, 8A, 8B at or above it cancels it.
        const int top = r.iBR_value[scale];
        // The chosen scale is already at least as high as these, so in effect a tie cancels it: 4
        // and 2A both at 80 give no adjustment. A tie with 1 or 3 does not cancel, as they are not
        // in the list.
        for (int other : {Scale2A, Scale2B, Scale6A, Scale6B, Scale8A, Scale8B})
            if (r.iBR_value[other] >= top)
                flag4 = flag5 = flag7 = false;
    }
    r.iDenialApplied = 0;
    if (flag4 || flag5 || flag7) {
        addClamped(r, scale, 8);
        r.iDenialApplied = 1;
    }
    r.iDenial4 = flag4 ? 1 : 0;
    r.iDenial5 = flag5 ? 1 : 0;
    r.iDenial7 = flag7 ? 1 : 0;
    // Determined last, so that it sees the BR with the 8 points added.
    r.iHighestPersonalityScale = DoHighestPersonalityScale(r);
}
