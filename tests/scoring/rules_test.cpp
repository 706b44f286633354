// The scoring rules without a database: raw scores and omissions, X and its rounding, the
// conversion and adjustment tables at their boundaries, the tie rules, the flat profile and
// the validity rules.
#include "answers.h"
#include "content.h"
#include "listsizes.h"
#include "scoring.h"

#include <QByteArray>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

// Runs only the raw stage. X is computed last because rawScoreX reads the raw scores that
// DoRawScores has just written into the same record. No base rate is set here, so two results
// compared with == differ only through their answers.
ScoreRecord raw(const QByteArray& answers)
{
    ScoreRecord r;
    DoRawScores(r, answers);
    r.iRaw[ScaleX] = rawScoreX(r);
    return r;
}

// Starts from all 175 item numbers and strikes out whatever a key list names. An item on several
// lists is simply erased again without effect, so what remains is on no list at all.
std::set<int> itemsOnNoScale()
{
    std::set<int> unused;
    for (int item = 1; item <= 175; ++item)
        unused.insert(item);
    for (int l = 0; l < content::kKeyListCount; ++l)
        for (int i = 0; i < content::kKeyLists[l].count; ++i)
            unused.erase(content::kKeyLists[l].items[i]);
    return unused;
}

// The X conversion read straight from its table: the BR of the first bound at or above X.
int baseRateXByTable(int x)
{
    // The floor has to come before the search: a low X would otherwise take the value of the first
    // row whose bound reaches it.
    if (x < 40)
        return 0;
    // Taking the first match gives the nearest bound only while the rows ascend by bound, so the
    // table must keep that order.
    for (int i = 0; i < content::kBaseRateXRows; ++i)
        if (content::iaBaseRateX[i].bound >= x)
            return content::iaBaseRateX[i].value;
    // An X above the last bound has no row left to match and gets the top value.
    return 100;
}

} // namespace

// An item counts once in the total but again on each scale that lists it, so the scale omissions
// are compared with list sizes: scale 1 expects 7 + 7 + 2 = 16. X has no list of its own and
// expects 0.
TEST(RawScores, AllOmittedCountsEveryItemOfEveryScale)
{
    const ScoreRecord r = raw(answersOf('9'));
    EXPECT_EQ(r.iTotalOmissions, 175);
    for (int scale = 0; scale < kScaleCount; ++scale) {
        SCOPED_TRACE(scaleCode(scale));
        EXPECT_EQ(r.iRaw[scale], 0);
        EXPECT_EQ(r.iOmissions[scale], scale == ScaleX ? 0 : itemsOnScale(scale));
    }
}

// The two uniform answer strings separate the keyed-true from the keyed-false lists. For scale 1,
// all true gives 2 * 7 + 7 = 21 and all false gives 2 * 1 = 2; for B the results are 2 * 5 + 9 =
// 19 and 1 * 2 = 2.
TEST(RawScores, AllTrueAndAllFalseScoreTheirKeyedLists)
{
    const ScoreRecord yes = raw(answersOf('1'));
    const ScoreRecord no = raw(answersOf('2'));
    EXPECT_EQ(yes.iTotalOmissions, 0);
    EXPECT_EQ(no.iTotalOmissions, 0);
    for (int scale = 0; scale < kScaleCount; ++scale) {
        // X is derived from other raw scores and has no key lists, so its entry in the expected
        // sizes is all zeros and says nothing about its score.
        if (scale == ScaleX)
            continue;
        SCOPED_TRACE(scaleCode(scale));
        const ListSizes& s = expectedListSizes()[scale];
        EXPECT_EQ(yes.iRaw[scale], allTrueRaw(scale));
        EXPECT_EQ(no.iRaw[scale], s.keyedFalse * s.falseWeight); // B's false item weighs 2
        EXPECT_EQ(yes.iOmissions[scale], 0);
    }
}

TEST(RawScores, OtherCharactersCountNowhereAndUnkeyedItemsOnlyInTheTotal)
{
    // None of these is '1', '2' or '9', the three characters that score or count as an omission.
    // The blank matters most, since the stored string uses it as filler.
    for (char c : {' ', '0', '3', 'x'}) {
        const ScoreRecord r = raw(answersOf(c));
        EXPECT_EQ(r.iTotalOmissions, 0) << c;
        for (int scale = 0; scale < kScaleCount; ++scale) {
            EXPECT_EQ(r.iRaw[scale], 0) << c << " " << scaleCode(scale);
            EXPECT_EQ(r.iOmissions[scale], 0) << c << " " << scaleCode(scale);
        }
    }
    // A missing position (a short string) counts nowhere either.
    EXPECT_EQ(raw(QByteArray(" 999")).iTotalOmissions, 3);

    const std::set<int> unused = itemsOnNoScale();
    // Fixes how many items the key leaves out. The loop below would pass without checking anything
    // if the set were empty.
    ASSERT_EQ(unused.size(), 6u);
    const ScoreRecord base = raw(answersOf('2'));
    for (int item : unused) {
        QByteArray answers = answersOf('2');
        // The index is the item number itself, because position 0 is filler.
        answers[item] = '9';
        ScoreRecord r = raw(answers);
        EXPECT_EQ(r.iTotalOmissions, 1) << item;
        // The total is the one field allowed to change. Setting it back to the 0 of the base
        // record lets a single comparison show that no scale's raw score or omission count moved.
        r.iTotalOmissions = 0;
        EXPECT_EQ(r, base) << item;
    }
}

// Position 0 is never read: the answer string as stored carries something there.
TEST(RawScores, PositionZeroIsNotAnAnswer)
{
    QByteArray answers = answersOf('2');
    const ScoreRecord base = raw(answers);
    // Each of these characters would change a score or the total if it stood at an item's
    // position.
    for (char c : {'1', '2', '9'}) {
        answers[0] = c;
        EXPECT_EQ(raw(answers), base) << c;
    }
}

// Scale 5 enters X at two thirds, rounded to the nearest whole number, and the other ten scales
// enter in full. For example, 31 gives 20.67, so 21, and with 100 from the others X is 121; 32
// gives 21.33, so 21.
TEST(RawScores, DisclosureScoreCountsTwoThirdsOfScaleFive)
{
    struct Case {
        int raw5, others, x;
    };
    // 1/3 rounds down, 2/3 up: 5 -> +1 (2/3), 2 -> +1 (4/3), 3 -> +2.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1},   {2, 0, 1},   {3, 0, 2},   {4, 0, 3},
                          {5, 0, 3}, {32, 0, 21}, {1, 10, 11}, {2, 11, 12}, {31, 100, 121}};
    for (const Case& c : cases) {
        ScoreRecord r;
        r.iRaw[Scale5] = c.raw5;
        // Spread the other part over the other ten scales; each counts in full.
        int rest = c.others;
        // At most 12 points go to one scale, which leaves room for 120 over the ten. A rest of 100
        // puts 12 on each of the first eight, 4 on 8A and 0 on 8B, so a scale missing from the sum
        // would show.
        for (int scale : {Scale1, Scale2A, Scale2B, Scale3, Scale4, Scale6A, Scale6B, Scale7,
                          Scale8A, Scale8B}) {
            r.iRaw[scale] = std::min(rest, 12);
            rest -= r.iRaw[scale];
        }
        r.iRaw[ScaleV] = r.iRaw[ScaleY] = r.iRaw[ScaleS] = 50; // not part of X
        EXPECT_EQ(rawScoreX(r), c.x) << c.raw5 << " + " << c.others;
    }
}

// The pairs sit on both sides of the steps: 39 still gives 0 and 40 gives 1, 76 and 77 share 50,
// and 169 gives 99 before everything from 170 on gives 100. A negative X gives 0 as well.
TEST(BaseRateX, BoundariesAndNextHigherBound)
{
    const std::pair<int, int> cases[] = {{0, 0},    {39, 0},    {40, 1},    {41, 2},  {42, 4},
                                         {75, 49},  {76, 50},   {77, 50},   {78, 51}, {79, 51},
                                         {169, 99}, {170, 100}, {250, 100}, {-5, 0}};
    for (const auto& [x, br] : cases)
        EXPECT_EQ(DoBaseRateX(x), br) << "X " << x;
    int previous = 0;
    // Walks the whole range between the floor and the ceiling: each X must find a value, and the
    // base rate may stay level but not fall as X rises.
    for (int x = 40; x <= 169; ++x) {
        const int br = DoBaseRateX(x);
        EXPECT_NE(br, kNoNormValue) << x;
        EXPECT_GE(br, previous) << x;
        previous = br;
    }
}

// Two amounts depend on X, one for scales 1 to 8B and a smaller one for S to PP. Both are positive
// for a low X, zero from 61 to 123 and negative from 124. An X outside 34 to 178 gets the amounts
// of the nearer end, so 33 is treated like 34 and 250 like 178.
TEST(Disclosure, AmountsAtTheBoundaries)
{
    struct Case {
        int x, a, s;
    };
    const Case cases[] = {{0, 20, 10},    {33, 20, 10},    {34, 20, 10},    {36, 20, 10},
                          {60, 1, 1},     {61, 0, 0},      {100, 0, 0},     {123, 0, 0},
                          {124, -1, -1},  {172, -20, -11}, {178, -20, -11}, {179, -20, -11},
                          {250, -20, -11}};
    for (const Case& c : cases) {
        const DisclosureRow d = disclosureAmounts(c.x);
        EXPECT_EQ(d.amount1to8B, c.a) << "X " << c.x;
        EXPECT_EQ(d.amountSToPP, c.s) << "X " << c.x;
    }
    // Every X from 34 to 178 meets a row, and the amounts never rise with X.
    for (int x = 35; x <= 179; ++x) {
        EXPECT_LE(disclosureAmounts(x).amount1to8B, disclosureAmounts(x - 1).amount1to8B) << x;
        EXPECT_LE(disclosureAmounts(x).amountSToPP, disclosureAmounts(x - 1).amountSToPP) << x;
    }
}

TEST(Disclosure, AddsToTheClinicalScalesAndAlwaysClamps)
{
    // Before: 50 everywhere, 1 at 110, S at 3, 7 at 130 (out of range before the
    // adjustment), CC at -4.
    struct Case {
        // The amounts are what the record must report as applied, before any clamping; the br
        // fields are the base rates afterwards.
        int x, amount1to8B, amountSToPP;
        int br1, br2A, br8B, brS, brP, brPP, br7, brCC;
    };
    const Case cases[] = {
        // 110 + 20 gives 115; 130 + 20 gives 115; -4 + 10 gives 6.
        {20, 20, 10, 115, 70, 70, 13, 60, 60, 115, 6},
        // No amount, yet 130 becomes 115 and -4 becomes 0.
        {100, 0, 0, 110, 50, 50, 3, 50, 50, 115, 0},
        // 3 - 11 gives 0; 130 - 20 gives 110.
        {200, -20, -11, 90, 30, 30, 0, 39, 39, 110, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "X " << c.x);
        ScoreRecord r;
        for (int scale = 0; scale < kScaleCount; ++scale)
            r.iBR_value[scale] = 50;
        r.iBR_value[Scale1] = 110;
        r.iBR_value[ScaleS] = 3;
        // Starting outside 0 to 115 shows that the clamp comes after the addition. With -20, 130
        // must become 110; clamping first would give 115 - 20 = 95. In the same way -4 + 10 must
        // give 6 and not 10.
        r.iBR_value[Scale7] = 130;
        r.iBR_value[ScaleCC] = -4;
        DoAdjustDisclosure(r, c.x);
        EXPECT_EQ(r.iDisclosureAdj1to8B, c.amount1to8B);
        EXPECT_EQ(r.iDisclosureAdjSToPP, c.amountSToPP);
        // These keep their 50 even when the amounts are not zero, so the adjustment has to start
        // at the clinical scales.
        for (int scale : {ScaleX, ScaleY, ScaleZ})
            EXPECT_EQ(r.iBR_value[scale], 50) << "validity scales are never adjusted";
        EXPECT_EQ(r.iBR_value[Scale1], c.br1);
        EXPECT_EQ(r.iBR_value[Scale2A], c.br2A);
        EXPECT_EQ(r.iBR_value[Scale8B], c.br8B);
        EXPECT_EQ(r.iBR_value[ScaleS], c.brS);
        EXPECT_EQ(r.iBR_value[ScaleP], c.brP);
        EXPECT_EQ(r.iBR_value[ScalePP], c.brPP);
        EXPECT_EQ(r.iBR_value[Scale7], c.br7);
        EXPECT_EQ(r.iBR_value[ScaleCC], c.brCC);
    }
}

// The anxiety/dysthymia tables as ranges of the A/D value, exactly as the scoring rules list
// them; every value 0..80 of every set must give the range's amount (or none).
TEST(AnxietyDysthymia, TablesGiveTheRangeAmountsForEveryValue)
{
    // Both ends belong to the range. Values between or before the ranges have no amount, such as 0
    // in each set, or 1 to 3 in the first table of status 3.
    struct Range {
        int lo, hi, amount;
    };
    using Ranges = std::vector<Range>;
    // One set per patient status. Here b8bc holds the amounts for 2B, 8B and C, and as holds those
    // for 2A and S.
    struct SetCase {
        int status;
        Ranges b8bc, as;
    };
    const SetCase sets[] = {
        {1,
         {{1, 9, -1},
          {10, 14, -2},
          {15, 19, -3},
          {20, 24, -4},
          {25, 29, -5},
          {30, 34, -6},
          {35, 39, -7},
          {40, 44, -8},
          {45, 49, -9},
          {50, 54, -10},
          {55, 59, -11},
          {60, 64, -12},
          {65, 69, -13},
          {70, 74, -14},
          {75, 80, -15}},
         {{1, 15, -1},
          {16, 23, -2},
          {24, 31, -3},
          {32, 39, -4},
          {40, 47, -5},
          {48, 55, -6},
          {56, 63, -7},
          {64, 71, -8},
          {72, 79, -9},
          {80, 80, -10}}},
        {2,
         {{1, 4, -1},
          {5, 7, -2},
          {8, 9, -3},
          {10, 12, -4},
          {13, 14, -5},
          {15, 17, -6},
          {18, 19, -7},
          {20, 22, -8},
          {23, 24, -9},
          {25, 27, -10},
          {28, 29, -11},
          {30, 32, -12},
          {33, 34, -13},
          {35, 37, -14},
          {38, 80, -15}},
         {{1, 7, -1},
          {8, 11, -2},
          {12, 15, -3},
          {16, 19, -4},
          {20, 23, -5},
          {24, 27, -6},
          {28, 31, -7},
          {32, 35, -8},
          {36, 39, -9},
          {40, 43, -10},
          {44, 47, -11},
          {48, 51, -12},
          {52, 55, -13},
          {56, 59, -14},
          {60, 80, -15}}},
        {3,
         {{4, 6, -1},
          {7, 9, -2},
          {10, 13, -3},
          {14, 16, -4},
          {17, 19, -5},
          {20, 23, -6},
          {24, 26, -7},
          {27, 29, -8},
          {30, 33, -9},
          {34, 36, -10},
          {37, 39, -11},
          {40, 43, -12},
          {44, 46, -13},
          {47, 49, -14},
          {50, 80, -15}},
         {{6, 10, -1},
          {11, 15, -2},
          {16, 21, -3},
          {22, 26, -4},
          {27, 31, -5},
          {32, 37, -6},
          {38, 42, -7},
          {43, 47, -8},
          {48, 53, -9},
          {54, 58, -10},
          {59, 63, -11},
          {64, 69, -12},
          {70, 74, -13},
          {75, 79, -14},
          {80, 80, -15}}},
    };
    // Mirrors the lookups under test: the result says whether a range covers the value, and the
    // amount is left untouched when none does.
    auto expected = [](const Ranges& ranges, int value, int* amount) {
        for (const Range& r : ranges)
            if (value >= r.lo && value <= r.hi) {
                *amount = r.amount;
                return true;
            }
        return false;
    };
    for (const SetCase& set : sets) {
        const ADTableSet& tables = adTableSet(set.status);
        for (int value = 0; value <= 80; ++value) {
            SCOPED_TRACE(testing::Message() << "status " << set.status << ", A/D " << value);
            int want = 0, got = 0;
            const bool hasB = expected(set.b8bc, value, &want);
            // The lookup must also agree on having no entry. The amounts are compared only when
            // there is one, since otherwise neither variable has been given a value from a table.
            ASSERT_EQ(adAmount2B8BC(tables, value, &got), hasB);
            if (hasB) {
                EXPECT_EQ(got, want) << "ia2B8BC";
            }
            // The variables are shared with the first lookup and may still hold its amounts, which
            // is why this comparison too depends on the lookup having found an entry.
            const bool hasS = expected(set.as, value, &want);
            ASSERT_EQ(adAmount2AS(tables, value, &got), hasS);
            if (hasS) {
                EXPECT_EQ(got, want) << "ia2AS";
            }
        }
    }
    // Status 0 (older data) is the outpatient set; a value above 80 counts as 80.
    EXPECT_EQ(&adTableSet(0), &adTableSet(1));
    // The addresses are compared, so it must be the very same set and not an equal copy. A status
    // outside the known ones falls back to set 1 too.
    EXPECT_EQ(&adTableSet(7), &adTableSet(1));
    for (int status : {1, 2, 3}) {
        int at80 = 0, above = 0;
        ASSERT_TRUE(adAmount2B8BC(adTableSet(status), 80, &at80));
        // The last row has to serve larger values as well: 95 must find an entry and give the
        // amount of 80.
        ASSERT_TRUE(adAmount2B8BC(adTableSet(status), 95, &above));
        EXPECT_EQ(at80, above);
        ASSERT_TRUE(adAmount2AS(adTableSet(status), 80, &at80));
        ASSERT_TRUE(adAmount2AS(adTableSet(status), 95, &above));
        EXPECT_EQ(at80, above);
    }
}

// The A/D value is the sum of what A and D each have above 75. A 90 with D 74 gives 15 + 0 = 15,
// and 115 with 115 gives 40 + 40 = 80. That value then picks the amounts by status: 15 gives -4
// and -2 for status 3, but -3 and -1 for status 1.
TEST(AnxietyDysthymia, ValueAmountsAndTheScalesTheyChange)
{
    struct Case {
        int a, d, status, value, b8bc, as;
    };
    const Case cases[] = {
        {60, 74, 1, 0, 0, 0},        {75, 60, 1, 0, 0, 0},        {115, 115, 1, 80, -15, -10},
        {115, 115, 2, 80, -15, -15}, {115, 115, 3, 80, -15, -15}, {90, 74, 3, 15, -4, -2},
        {90, 74, 1, 15, -3, -1},     {90, 74, 0, 15, -3, -1},     {60, 80, 2, 5, -2, -1},
        {80, 80, 3, 10, -3, -1},     {76, 20, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A " << c.a << ", D " << c.d << ", status " << c.status);
        ScoreRecord r;
        for (int scale = kFirstClinicalScale; scale < kScaleCount; ++scale)
            r.iBR_value[scale] = 50;
        r.iBR_value[ScaleA] = c.a;
        // A and D are the input of the adjustment and are not changed by it, which the last loop
        // of this test checks along with some uninvolved scales.
        r.iBR_value[ScaleD] = c.d;
        r.iBR_value[Scale2B] = 5; // clamps at 0 after a large amount
        DoAdjustAD(r, c.status);
        EXPECT_EQ(r.iADValue, c.value);
        EXPECT_EQ(r.iADAdj2B8BC, c.b8bc);
        EXPECT_EQ(r.iADAdj2AS, c.as);
        // 2B starts low to reach the lower limit: 5 - 15 stays at 0, while 5 - 2 gives 3. The
        // other scales start at 50 and never come near it.
        EXPECT_EQ(r.iBR_value[Scale2B], std::max(0, 5 + c.b8bc));
        EXPECT_EQ(r.iBR_value[Scale8B], 50 + c.b8bc);
        EXPECT_EQ(r.iBR_value[ScaleC], 50 + c.b8bc);
        EXPECT_EQ(r.iBR_value[Scale2A], 50 + c.as);
        EXPECT_EQ(r.iBR_value[ScaleS], 50 + c.as);
        for (int scale : {Scale1, Scale3, ScaleP, ScaleA, ScaleD, ScaleCC})
            EXPECT_EQ(r.iBR_value[scale], scale == ScaleA ? c.a : scale == ScaleD ? c.d : 50);
    }
}

// Only statuses 2 and 3 add anything, and only to SS, CC and PP; R stands in for a scale that must
// stay as it was.
TEST(Inpatient, AmountsForSevereSyndromesByStatus)
{
    struct Case {
        int status, ss, cc, pp;
        int brCC; // from 110: at most 115
    };
    for (const Case& c : {Case{0, 0, 0, 0, 110}, Case{1, 0, 0, 0, 110}, Case{2, 6, 10, 4, 115},
                          Case{3, 4, 8, 2, 115}}) {
        ScoreRecord r;
        r.iBR_value[ScaleSS] = 40;
        // High enough that both amounts overshoot: 110 + 10 and 110 + 8 both end at 115.
        r.iBR_value[ScaleCC] = 110;
        r.iBR_value[ScalePP] = 40;
        r.iBR_value[ScaleR] = 40;
        DoAdjustInpatient(r, c.status);
        EXPECT_EQ(r.iBR_value[ScaleSS], 40 + c.ss) << c.status;
        EXPECT_EQ(r.iBR_value[ScaleCC], c.brCC) << c.status;
        EXPECT_EQ(r.iBR_value[ScalePP], 40 + c.pp) << c.status;
        EXPECT_EQ(r.iBR_value[ScaleR], 40) << c.status;
        // Because of that limit the base rate of CC cannot tell 10 from 8, so the amounts are also
        // read directly.
        const InpatientAmounts amounts = inpatientAmounts(c.status);
        EXPECT_EQ(amounts.ss, c.ss);
        EXPECT_EQ(amounts.cc, c.cc);
        EXPECT_EQ(amounts.pp, c.pp);
    }
}

// The adjustment adds 8 to one of 4, 5 or 7, and only if that scale is the highest under the tie
// priority tested in HighestPersonalityScaleAndItsTiePriority. Hence 7 wins over 4, and 4 over 5,
// and 7 also wins a tie with 1 or 3. A tie with 8A or 6A leaves everything unchanged, because
// those rank before 7 and 4.
TEST(Denial, TiesAndTheRankingScales)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> brs; // over a base of 40 for every personality scale
        int adjusted;                         // scale that gets +8, or -1
    };
    const std::vector<Case> cases{
        {"4 highest", {{Scale4, 70}}, Scale4},
        {"5 highest", {{Scale5, 70}}, Scale5},
        {"4 and 7 equal and highest", {{Scale4, 70}, {Scale7, 70}}, Scale7},
        {"4 and 5 equal and highest", {{Scale4, 70}, {Scale5, 70}}, Scale4},
        {"5 and 7 equal and highest", {{Scale5, 70}, {Scale7, 70}}, Scale7},
        {"4, 5 and 7 equal", {{Scale4, 70}, {Scale5, 70}, {Scale7, 70}}, Scale7},
        {"7 highest but equal to 8A", {{Scale7, 70}, {Scale8A, 70}}, -1},
        {"7 highest, 2B just below", {{Scale7, 70}, {Scale2B, 69}}, Scale7},
        {"7 equal to 1", {{Scale7, 70}, {Scale1, 70}}, Scale7},
        {"7 equal to 3", {{Scale7, 70}, {Scale3, 70}}, Scale7},
        {"4 highest, 6A equal", {{Scale4, 70}, {Scale6A, 70}}, -1},
        {"2A highest", {{Scale2A, 70}}, -1},
        {"1 highest", {{Scale1, 70}}, -1},
        {"all equal", {}, -1},
        {"7 at the top of the range", {{Scale7, 115}}, Scale7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoreRecord r;
        for (int scale = Scale1; scale <= Scale8B; ++scale)
            r.iBR_value[scale] = 40;
        for (const auto& [scale, br] : c.brs)
            r.iBR_value[scale] = br;
        // DoAdjustDenial changes the record in place, so the starting base rates are kept for the
        // comparison.
        const ScoreRecord before = r;
        DoAdjustDenial(r);
        EXPECT_EQ(r.iDenial4, c.adjusted == Scale4 ? 1 : 0);
        EXPECT_EQ(r.iDenial5, c.adjusted == Scale5 ? 1 : 0);
        EXPECT_EQ(r.iDenial7, c.adjusted == Scale7 ? 1 : 0);
        // Applied means that a scale was chosen, not that its base rate moved: a 7 at 115 sets the
        // flag and still ends at 115.
        EXPECT_EQ(r.iDenialApplied, c.adjusted == -1 ? 0 : 1);
        for (int scale = Scale1; scale <= Scale8B; ++scale)
            EXPECT_EQ(r.iBR_value[scale], scale == c.adjusted
                                              ? std::min(115, before.iBR_value[scale] + 8)
                                              : before.iBR_value[scale])
                << scaleCode(scale);
        if (c.adjusted != -1) {
            // The rank is the position among 1 to 8B, counted from 1, so the scale constants of
            // that group must stay consecutive and in order.
            EXPECT_EQ(r.iHighestPersonalityScale, c.adjusted - Scale1 + 1)
                << "the adjusted scale ranks highest afterwards";
        }
    }
}

// The result is a position from 1 to 11 and not a scale constant. With all scales level the tie
// priority alone decides, and 2B, the third position, comes out.
TEST(Indicators, HighestPersonalityScaleAndItsTiePriority)
{
    ScoreRecord r;
    for (int scale = Scale1; scale <= Scale8B; ++scale)
        r.iBR_value[scale] = 50;
    EXPECT_EQ(DoHighestPersonalityScale(r), 3) << "all equal: 2B";
    // A unique highest scale gives its position among 1..8B.
    for (int scale = Scale1; scale <= Scale8B; ++scale) {
        // A fresh copy for each scale keeps the earlier 51 from staying behind as a second highest
        // scale.
        ScoreRecord one = r;
        one.iBR_value[scale] = 51;
        EXPECT_EQ(DoHighestPersonalityScale(one), scale - Scale1 + 1) << scaleCode(scale);
    }
    // Ties go to the first of 2B, 6A, 8B, 6B, 2A, 8A, 7, 4, 5, 3, 1.
    const int priority[] = {Scale2B, Scale6A, Scale8B, Scale6B, Scale2A, Scale8A,
                            Scale7,  Scale4,  Scale5,  Scale3,  Scale1};
    // Raises two neighbours of the list to 80 over a field of 50. The earlier one must win each
    // time, and the ten overlapping pairs link up to the whole order.
    for (size_t i = 0; i + 1 < std::size(priority); ++i) {
        ScoreRecord tie = r;
        tie.iBR_value[priority[i]] = 80;
        tie.iBR_value[priority[i + 1]] = 80;
        EXPECT_EQ(DoHighestPersonalityScale(tie), priority[i] - Scale1 + 1)
            << scaleCode(priority[i]) << " before " << scaleCode(priority[i + 1]);
    }
    ScoreRecord oneAndThree = r;
    oneAndThree.iBR_value[Scale1] = oneAndThree.iBR_value[Scale3] = 90;
    // Given as a plain number, so this check does not depend on the arithmetic with scale
    // constants: 3 is in fourth position, after 1, 2A and 2B.
    EXPECT_EQ(DoHighestPersonalityScale(oneAndThree), 4);
    // Other scales do not take part.
    ScoreRecord others = r;
    // At 115 either of these would win if it were looked at; the result must remain that of the
    // level field.
    others.iBR_value[ScaleS] = others.iBR_value[ScaleX] = 115;
    EXPECT_EQ(DoHighestPersonalityScale(others), 3);
}

// The profile is flat only while each base rate from X onwards is below 60. One scale at exactly
// 60 is enough to end it, so 59 and 60 are the two sides of the limit.
TEST(Indicators, FlatProfileLooksAtEveryFinalBaseRateFromX)
{
    ScoreRecord r;
    for (int scale = 0; scale < kScaleCount; ++scale)
        r.iBR_value[scale] = 59;
    EXPECT_EQ(DoFlatProfile(r), 1);
    r.iBR_value[ScaleV] = 100; // entry 0 holds nothing
    EXPECT_EQ(DoFlatProfile(r), 1);
    for (int scale = ScaleX; scale < kScaleCount; ++scale) {
        // The copy still has V at 100, so the change from 1 to 0 can only come from the scale just
        // raised.
        ScoreRecord one = r;
        one.iBR_value[scale] = 60;
        EXPECT_EQ(DoFlatProfile(one), 0) << scaleCode(scale);
    }
}

// Omissions, V, X and the flat profile decide the verdict, and the strongest finding wins: V = 1
// alone is doubtful, but with 12 omissions the run is invalid. A base rate above 75 on Y or Z only
// adds a caution and leaves the verdict valid.
TEST(Validity, EachRuleOnBothSidesOfItsBoundary)
{
    struct Case {
        const char* what;
        int omissions, v, x, flat, y, z;
        Verdict verdict;
        bool cautionY, cautionZ;
    };
    const Case cases[] = {
        {"in range", 0, 0, 100, 0, 60, 60, Verdict::Valid, false, false},
        {"11 omissions", 11, 0, 100, 0, 60, 60, Verdict::Valid, false, false},
        {"12 omissions", 12, 0, 100, 0, 60, 60, Verdict::Invalid, false, false},
        {"V = 1", 0, 1, 100, 0, 60, 60, Verdict::Doubtful, false, false},
        {"V = 2", 0, 2, 100, 0, 60, 60, Verdict::Invalid, false, false},
        {"X = 33", 0, 0, 33, 0, 60, 60, Verdict::Invalid, false, false},
        {"X = 34", 0, 0, 34, 0, 60, 60, Verdict::Valid, false, false},
        {"X = 178", 0, 0, 178, 0, 60, 60, Verdict::Valid, false, false},
        {"X = 179", 0, 0, 179, 0, 60, 60, Verdict::Invalid, false, false},
        {"flat profile", 0, 0, 100, 1, 60, 60, Verdict::Invalid, false, false},
        {"Y = 75", 0, 0, 100, 0, 75, 60, Verdict::Valid, false, false},
        {"Y = 76", 0, 0, 100, 0, 76, 60, Verdict::Valid, true, false},
        {"Z = 76", 0, 0, 100, 0, 60, 76, Verdict::Valid, false, true},
        {"V = 1 and 12 omissions", 12, 1, 100, 0, 60, 60, Verdict::Invalid, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoreRecord r;
        r.iTotalOmissions = c.omissions;
        r.iRaw[ScaleV] = c.v;
        r.iRaw[ScaleX] = c.x;
        r.iFlatProfile = c.flat;
        r.iBR_value[ScaleY] = c.y;
        r.iBR_value[ScaleZ] = c.z;
        const ValidityRemarks v = judgeValidity(r);
        EXPECT_EQ(v.verdict, c.verdict);
        // The expected remarks are worked out from the inputs of each row, so a row aimed at one
        // rule also proves that the other remarks stay off. All remarks that apply are reported,
        // not just the one that settles the verdict.
        EXPECT_EQ(v.tooManyOmissions, c.omissions > 11);
        EXPECT_EQ(v.validityInvalid, c.v >= 2);
        EXPECT_EQ(v.validityDoubtful, c.v == 1);
        EXPECT_EQ(v.disclosureOutOfRange, c.x < 34 || c.x > 178);
        EXPECT_EQ(v.flatProfile, c.flat == 1);
        EXPECT_EQ(v.cautionY, c.cautionY);
        EXPECT_EQ(v.cautionZ, c.cautionZ);
    }
}

// Whole runs over many answer strings with the norms given by a function: the invariants of
// a complete scoring hold, and a lookup without a value leaves 0.
TEST(ScoreRun, InvariantsOverManyAnswerStrings)
{
    // A fixed seed repeats the same 400 runs every time. Plain remainders are used because the
    // output of mt19937 is set by the standard, while that of the library's distributions is not.
    std::mt19937 random(4711);
    // True and false appear twice, so each makes up about two fifths of the answers and omissions
    // about one fifth.
    const char answers[] = {'1', '2', '9', '1', '2'};
    for (int run = 0; run < 400; ++run) {
        QByteArray a(176, ' ');
        for (int i = 1; i <= 175; ++i)
            a[i] = answers[random() % 5];
        const int sex = int(random() % 3);
        const int status = int(random() % 4);
        // One scale per run has no norm value. The run must still succeed with 1, and that scale
        // continues with a base rate of 0.
        const int missing = int(random() % kScaleCount);
        ScoreRecord r;
        ASSERT_EQ(scoreWithLookup(r, a, sex, status,
                                  [&](int scale, int rawScore, int s) {
                                      EXPECT_EQ(s, sex);
                                      if (scale == missing)
                                          return kNoNormValue;
                                      return std::min(115, rawScore * 4 + (sex == 1 ? 3 : 0));
                                  }),
                  1);
        const ScoreRecord rawOnly = raw(a);
        // The adjustments work on base rates, so a complete run must leave the raw scores as the
        // raw stage alone gives them.
        for (int scale = 0; scale < kScaleCount; ++scale)
            ASSERT_EQ(r.iRaw[scale], rawOnly.iRaw[scale]);
        // X takes its base rate from its own table and not from the lookup, so this holds even
        // when X is the scale chosen as missing.
        EXPECT_EQ(r.iBR_value[ScaleX], baseRateXByTable(r.iRaw[ScaleX])) << r.iRaw[ScaleX];
        for (int scale = kFirstClinicalScale; scale < kScaleCount; ++scale) {
            const int want =
                scale == missing ? 0 : std::min(115, r.iRaw[scale] * 4 + (sex == 1 ? 3 : 0));
            // The unadjusted value is kept from before the adjustments and can be predicted
            // exactly. The final one depends on all of them, so only its range is checked.
            EXPECT_EQ(r.iUnadjustedBR_value[scale], want) << scaleCode(scale);
            EXPECT_TRUE(r.iBR_value[scale] >= 0 && r.iBR_value[scale] <= 115);
        }
        // No adjustment touches Y and Z, so their final base rates are still the looked-up ones.
        for (int scale : {ScaleY, ScaleZ})
            EXPECT_EQ(r.iBR_value[scale],
                      scale == missing ? 0 : std::min(115, r.iRaw[scale] * 4 + (sex == 1 ? 3 : 0)));
        EXPECT_TRUE(r.iHighestPersonalityScale >= 1 && r.iHighestPersonalityScale <= 11);
        // The denial flags exclude each other, which makes their sum equal to the applied flag.
        EXPECT_LE(r.iDenial4 + r.iDenial5 + r.iDenial7, 1);
        EXPECT_EQ(r.iDenialApplied, r.iDenial4 + r.iDenial5 + r.iDenial7);
        // Recomputed from the final base rates, so the run must judge flatness after the last
        // adjustment.
        bool allBelow60 = true;
        for (int scale = ScaleX; scale < kScaleCount; ++scale)
            allBelow60 = allBelow60 && r.iBR_value[scale] < 60;
        EXPECT_EQ(r.iFlatProfile, allBelow60 ? 1 : 0);
        EXPECT_EQ(r.iOmissions[ScaleX], 0);
        // The validity scales have no unadjusted value; their entries stay 0 even though X, Y and
        // Z do get a base rate.
        for (int scale = 0; scale < kFirstClinicalScale; ++scale)
            EXPECT_EQ(r.iUnadjustedBR_value[scale], 0);
        EXPECT_EQ(r.iBR_value[ScaleV], 0);
    }
}
