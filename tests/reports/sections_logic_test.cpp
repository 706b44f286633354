// What report sections 2 to 9 print, decided before anything is drawn: the notes and their
// thresholds, the adjustment table's cells, the scale details' columns, stars and
// prototypical items, the noteworthy answers and the all-answers grid.
#include "adjustmentsection.h"
#include "allanswerssection.h"
#include "answers.h"
#include "content.h"
#include "noteworthysection.h"
#include "qstrings.h"
#include "scaledetailsection.h"
#include "validitysection.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>

namespace {

// All unanswered but the given items, answered true.
QByteArray trueAt(std::initializer_list<int> items, char rest = '9')
{
    // `rest` is the answer given to the other items: '9' leaves them open, '2' makes them false.
    // The item number is the index into the string, so the items must lie within its length.
    QByteArray a = answersOf(rest);
    for (int i : items)
        a[i] = '1';
    return a;
}

QStringList values(const std::array<QString, 4>& row)
{
    return {row[0], row[1], row[2], row[3]};
}

} // namespace

TEST(ValiditySection, NotesChangeAtTheirThresholds)
{
    struct Case {
        int omissions, v, xRaw, yBR, zBR;
        int omissionNote, vNote, xNote, yNote, zNote;
    };
    // Neighbouring values pin each limit: 11 omissions keep note 742 and 12 bring 800; V gives
    // 746, 802 and 801 for 0, 1 and 2; X raw is normal from 34 to 178, with 187 below and 189
    // above; Y and Z change above 75, not at it. Rows two and three from the end swap Y and Z, so
    // a mix-up of the two scales would show.
    const Case cases[] = {
        {0, 0, 100, 50, 50, 742, 746, 747, 748, 748},
        {11, 1, 34, 75, 75, 742, 802, 747, 748, 748},
        {12, 2, 33, 76, 60, 800, 801, 187, 186, 748},
        {175, 3, 178, 60, 76, 800, 801, 747, 748, 186},
        {0, 0, 179, 115, 115, 742, 746, 189, 186, 186},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.omissions << " " << c.v << " " << c.xRaw);
        ScoreRecord r;
        r.iTotalOmissions = c.omissions;
        r.iRaw[ScaleV] = c.v;
        r.iRaw[ScaleX] = c.xRaw;
        r.iBR_value[ScaleY] = c.yBR;
        r.iBR_value[ScaleZ] = c.zBR;
        const ValidityContent v = validityContent(r);
        EXPECT_EQ(v.omissions, c.omissions);
        EXPECT_EQ(v.omissionNoteId, c.omissionNote);
        EXPECT_EQ(v.blocks[0].noteId, c.vNote);
        EXPECT_EQ(v.blocks[1].noteId, c.xNote);
        EXPECT_EQ(v.blocks[2].noteId, c.yNote);
        EXPECT_EQ(v.blocks[3].noteId, c.zNote);
    }
}

TEST(ValiditySection, BlocksCarryTitlesScoresAndOnlyVHidesItsBaseRate)
{
    ScoreRecord r;
    r.iRaw[ScaleV] = 1;
    r.iRaw[ScaleX] = 120;
    r.iRaw[ScaleY] = 7;
    r.iRaw[ScaleZ] = 12;
    // V gets no base rate here, so its block carries the default 0 and must hide it. The other
    // three blocks show theirs.
    r.iBR_value[ScaleX] = 64;
    r.iBR_value[ScaleY] = 70;
    r.iBR_value[ScaleZ] = 81;
    const ValidityContent v = validityContent(r);
    const int titles[] = {744, 806, 807, 808};
    const int raws[] = {1, 120, 7, 12};
    const int brs[] = {0, 64, 70, 81};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.blocks[i].titleId, titles[i]);
        EXPECT_EQ(v.blocks[i].raw, raws[i]);
        EXPECT_EQ(v.blocks[i].finalBR, brs[i]);
        EXPECT_EQ(v.blocks[i].showBR, i != 0);
    }
    // Looking up the string ties the bare id to the text that gets printed.
    EXPECT_EQ(qStr(v.blocks[0].titleId), QStringLiteral("Validitet (Skala V)"));
}

TEST(AdjustmentSection, AnxietyDysthymiaBlocksAtSeventyFive)
{
    ScoreRecord r;
    // 75 already counts as reached and 74 does not, so the same call yields both "Ja" and "Nej".
    r.iBR_value[ScaleA] = 75;
    r.iBR_value[ScaleD] = 74;
    r.iADValue = 0; // A just at 75: the value is 0 but the block shows it
    r.iADAdj2B8BC = 0;
    r.iADAdj2AS = 0;
    auto b = adjustmentBlocks(r, 0);
    EXPECT_EQ(b[2].titleId, 754);
    // Heading id 0 marks a column without a heading. The first column can still hold text, here
    // the scale names, while the unused fourth cell stays empty.
    EXPECT_EQ(b[2].headingIds, (std::array<int, 4>{0, 750, 755, 0}));
    ASSERT_EQ(b[2].rows.size(), 2);
    EXPECT_EQ(
        values(b[2].rows[0]),
        (QStringList{
            QStringLiteral("Angst (Skala A)"), QStringLiteral("75"), QStringLiteral("Ja"), {}}));
    EXPECT_EQ(values(b[2].rows[1]), (QStringList{QStringLiteral("Dysthymi (Skala D)"),
                                                 QStringLiteral("74"),
                                                 QStringLiteral("Nej"),
                                                 {}}));
    EXPECT_EQ(b[3].titleId, 756);
    EXPECT_EQ(b[3].headingIds, (std::array<int, 4>{757, 758, 759, 760}));
    // Zero amounts are printed as "0" in this block, whereas the disclosure blocks turn a zero
    // into "Nej".
    EXPECT_EQ(values(b[3].rows[0]),
              (QStringList{QStringLiteral("0"), QStringLiteral("Ikke indlagt"), QStringLiteral("0"),
                           QStringLiteral("0")}));

    // The yes and no answers now swap, and the three amounts differ from each other, so a value
    // placed in the wrong cell would be noticed. Status 2 selects the inpatient text in the second
    // cell.
    r.iBR_value[ScaleA] = 60;
    r.iBR_value[ScaleD] = 90;
    r.iADValue = 15;
    r.iADAdj2B8BC = -15;
    r.iADAdj2AS = -10;
    b = adjustmentBlocks(r, 2);
    EXPECT_EQ(b[2].rows[0][2], QStringLiteral("Nej"));
    EXPECT_EQ(b[2].rows[1][2], QStringLiteral("Ja"));
    EXPECT_EQ(values(b[3].rows[0]),
              (QStringList{QStringLiteral("15"),
                           QStringLiteral("Indlagt med Akse I varighed af mindre end 1 uge"),
                           QStringLiteral("-15"), QStringLiteral("-10")}));
}

TEST(AdjustmentSection, DisclosureAndDenialBlocks)
{
    ScoreRecord r;
    r.iRaw[ScaleX] = 150;
    r.iBR_value[ScaleX] = 88;
    // The first two blocks share raw score 150 and base rate 88 and differ in their third cell: -6
    // for scales 1 to 8B, -3 for S to PP. Distinct amounts reveal swapped fields.
    r.iDisclosureAdj1to8B = -6;
    r.iDisclosureAdjSToPP = -3;
    // The number is an index into the code table, where 3 stands for "2B", not for scale 3. With
    // the denial flag set, the second cell shows "8".
    r.iHighestPersonalityScale = 3;
    r.iDenialApplied = 1;
    auto b = adjustmentBlocks(r, 1);
    EXPECT_EQ(b[0].titleId, 749);
    EXPECT_EQ(b[0].headingIds, (std::array<int, 4>{745, 750, 751, 0}));
    EXPECT_EQ(values(b[0].rows[0]),
              (QStringList{QStringLiteral("150"), QStringLiteral("88"), QStringLiteral("-6"), {}}));
    EXPECT_EQ(b[1].titleId, 752);
    EXPECT_EQ(b[1].headingIds, (std::array<int, 4>{745, 750, 753, 0}));
    EXPECT_EQ(values(b[1].rows[0]),
              (QStringList{QStringLiteral("150"), QStringLiteral("88"), QStringLiteral("-3"), {}}));
    EXPECT_EQ(b[5].titleId, 778);
    EXPECT_EQ(b[5].headingIds, (std::array<int, 4>{779, 780, 0, 0}));
    EXPECT_EQ(values(b[5].rows[0]),
              (QStringList{QStringLiteral("Skala 2B"), QStringLiteral("8"), {}, {}}));

    r.iDisclosureAdj1to8B = 0;
    r.iDisclosureAdjSToPP = 0;
    r.iDenialApplied = 0;
    // Index 0 gives a single blank as code, so "Skala " plus that blank ends in two blanks.
    r.iHighestPersonalityScale = 0;
    b = adjustmentBlocks(r, 1);
    EXPECT_EQ(b[0].rows[0][2], QStringLiteral("Nej"));
    EXPECT_EQ(b[1].rows[0][2], QStringLiteral("Nej"));
    EXPECT_EQ(b[5].rows[0][0], QStringLiteral("Skala  "));
    EXPECT_EQ(b[5].rows[0][1], QStringLiteral("Nej"));
}

TEST(AdjustmentSection, HighestScaleCodeAndStatusTextTables)
{
    // Status numbers outside the table give an empty text instead of reading past its ends.
    EXPECT_EQ(inpatientStatusText(0), QStringLiteral("Ikke indlagt"));
    EXPECT_EQ(inpatientStatusText(3), QStringLiteral("Indlagt med Akse I varighed af 1-4 uger"));
    EXPECT_EQ(inpatientStatusText(4), QString());
    EXPECT_EQ(inpatientStatusText(-1), QString());
    const char* codes[] = {" ", "1", "2A", "2B", "3", "4", "5", "6A", "6B", "7", "8A", "8B"};
    // Index 0 is a blank placeholder, so real scales start at 1: index 2 is "2A" and index 11 is
    // "8B". Numbers beyond either end get the same blank as index 0.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(highestPersonalityScaleCode(i), QString::fromLatin1(codes[i])) << i;
    EXPECT_EQ(highestPersonalityScaleCode(12), QStringLiteral(" "));
    EXPECT_EQ(highestPersonalityScaleCode(-1), QStringLiteral(" "));
}

TEST(ScaleDetailSection, SectionsCaptionsAndScales)
{
    EXPECT_EQ(detailSectionCaptionId(4), 734);
    EXPECT_EQ(detailSectionCaptionId(7), 737);
    EXPECT_EQ(qStr(detailSectionCaptionId(6)), QStringLiteral("Moderate kliniske syndromer"));
    // Joins the codes of a section's scales with blanks, so one comparison checks both membership
    // and order.
    const auto codes = [](int section) {
        QStringList list;
        for (int scale : detailSectionScales(section))
            list << QString::fromLatin1(scaleCode(scale));
        return list.join(u' ');
    };
    EXPECT_EQ(codes(4), QStringLiteral("1 2A 2B 3 4 5 6A 6B 7 8A 8B"));
    EXPECT_EQ(codes(5), QStringLiteral("S C P"));
    EXPECT_EQ(codes(6), QStringLiteral("A H N D B T R"));
    EXPECT_EQ(codes(7), QStringLiteral("SS CC PP"));
    // Section 3 has no scale details, and asking for it gives an empty list rather than a failure.
    EXPECT_TRUE(detailSectionScales(3).empty());
}

TEST(ScaleDetailSection, StarsAndNotesAtTheBaseRateThresholds)
{
    struct Case {
        int br;
        const char* stars;
        int note;
    };
    // Each change is tested on both sides: up to 74 no star and note 0, meaning none; 75 to 84 one
    // star and note 786; from 85 two stars and note 787. 0 and 115 are the ends of the range.
    const Case cases[] = {{0, "", 0},     {74, "", 0},     {75, "*", 786},
                          {84, "*", 786}, {85, "**", 787}, {115, "**", 787}};
    for (const Case& c : cases) {
        ScoreRecord r;
        r.iBR_value[Scale3] = c.br;
        const ScaleDetail d = scaleDetail(4, Scale3, r, 1, answersOf('9'));
        EXPECT_EQ(d.stars, QString::fromLatin1(c.stars)) << c.br;
        EXPECT_EQ(d.noteId, c.note) << c.br;
        // The final base rate sits in column 5, whatever the stars say.
        EXPECT_EQ(d.columns[5].value, QString::number(c.br));
    }
}

TEST(ScaleDetailSection, ColumnsPerSectionAndScale)
{
    ScoreRecord r;
    // Raw score, omissions, unadjusted and final base rate all differ, so each column can be
    // traced to its field: 14, 2, 71 and 61. The two adjustment columns between them read "Nej"
    // because nothing was adjusted.
    r.iRaw[Scale2A] = 14;
    r.iOmissions[Scale2A] = 2;
    r.iUnadjustedBR_value[Scale2A] = 71;
    r.iBR_value[Scale2A] = 61;
    // No disclosure adjustment, no A/D value.
    ScaleDetail d = scaleDetail(4, Scale2A, r, 1, answersOf('9'));
    EXPECT_EQ(d.titleId, 632);
    const int headings[] = {745, 781, 814, 782, 790, 750};
    const char* vals[] = {"14", "2", "71", "Nej", "Nej", "61"};
    // Each row gives heading left and right, then value left and right. The two boxes need not
    // start together: the second heading starts at 60 like its value but ends at 150 against 170.
    const int boxes[][4] = {{0, 150, 0, 60},      {60, 150, 60, 170},   {170, 260, 170, 280},
                            {280, 380, 280, 400}, {400, 530, 400, 550}, {550, 660, 550, 800}};
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(d.columns[c].headingId, headings[c]);
        EXPECT_EQ(d.columns[c].value, QString::fromLatin1(vals[c]));
        EXPECT_EQ((std::array<int, 4>{d.columns[c].headingLeft, d.columns[c].headingRight,
                                      d.columns[c].valueLeft, d.columns[c].valueRight}),
                  (std::array<int, 4>{boxes[c][0], boxes[c][1], boxes[c][2], boxes[c][3]}));
    }

    // Section 5 shows 0 where sections 4 and 6 say "Nej"; an A/D value gives S its amount.
    r.iADValue = 3;
    // The two amounts belong to different scales: S takes -4 from the A and S field, while C and
    // 8B take -7 from the other. P has no such column, which shows as heading id 0.
    r.iADAdj2AS = -4;
    r.iADAdj2B8BC = -7;
    EXPECT_EQ(scaleDetail(5, ScaleS, r, 1, answersOf('9')).columns[3].value, QStringLiteral("0"));
    EXPECT_EQ(scaleDetail(5, ScaleS, r, 1, answersOf('9')).columns[4].value, QStringLiteral("-4"));
    EXPECT_EQ(scaleDetail(5, ScaleC, r, 1, answersOf('9')).columns[4].value, QStringLiteral("-7"));
    EXPECT_EQ(scaleDetail(5, ScaleP, r, 1, answersOf('9')).columns[4].headingId, 0);
    EXPECT_EQ(scaleDetail(6, ScaleA, r, 1, answersOf('9')).columns[3].value, QStringLiteral("Nej"));
    EXPECT_EQ(scaleDetail(4, Scale8B, r, 1, answersOf('9')).columns[4].value, QStringLiteral("-7"));
    // Section 4 takes its disclosure amount from the first field, sections 5 to 7 from the second,
    // hence 12 for scale 1 but 6 for P, T and CC.
    r.iDisclosureAdj1to8B = 12;
    r.iDisclosureAdjSToPP = 6;
    EXPECT_EQ(scaleDetail(4, Scale1, r, 1, answersOf('9')).columns[3].value, QStringLiteral("12"));
    EXPECT_EQ(scaleDetail(4, Scale1, r, 1, answersOf('9')).columns[4].headingId, 0);
    EXPECT_EQ(scaleDetail(5, ScaleP, r, 1, answersOf('9')).columns[3].value, QStringLiteral("6"));
    EXPECT_EQ(scaleDetail(6, ScaleT, r, 1, answersOf('9')).columns[3].value, QStringLiteral("6"));
    EXPECT_EQ(scaleDetail(7, ScaleCC, r, 1, answersOf('9')).columns[3].value, QStringLiteral("6"));

    // Section 6: five columns, the final base rate at 400.
    d = scaleDetail(6, ScaleD, r, 1, answersOf('9'));
    // The unused column keeps its slot with heading id 0, so the final base rate stays at index 5
    // and just moves left on the page.
    EXPECT_EQ(d.columns[4].headingId, 0);
    EXPECT_EQ(d.columns[5].headingLeft, 400);
    EXPECT_EQ(d.columns[5].headingRight, 510);
    EXPECT_EQ(d.columns[5].valueLeft, 400);
    EXPECT_EQ(d.columns[5].valueRight, 800);
    // Section 7: a wider heading box for the unanswered items.
    EXPECT_EQ(scaleDetail(7, ScaleSS, r, 1, answersOf('9')).columns[1].headingRight, 190);
}

TEST(ScaleDetailSection, DenialAndInpatientColumns)
{
    ScoreRecord r;
    // The denial flag affects scale 5, which shows "8", but not scale 4 in the same section. Scale
    // 7 has this column too, under its own heading.
    r.iDenial5 = 1;
    EXPECT_EQ(scaleDetail(4, Scale4, r, 1, answersOf('9')).columns[4].value, QStringLiteral("Nej"));
    EXPECT_EQ(scaleDetail(4, Scale5, r, 1, answersOf('9')).columns[4].value, QStringLiteral("8"));
    EXPECT_EQ(scaleDetail(4, Scale7, r, 1, answersOf('9')).columns[4].headingId, 792);
    EXPECT_EQ(qStr(792), QStringLiteral("Justering ved \"fornægtelser og klager\""));

    // Rows are the statuses 0 to 3, columns SS, CC and PP. Statuses 0 and 1 give no adjustment;
    // status 2 gives 6, 10 and 4, and status 3 two less for each scale.
    const char* expected[4][3] = {
        {"Nej", "Nej", "Nej"}, {"Nej", "Nej", "Nej"}, {"6", "10", "4"}, {"4", "8", "2"}};
    for (int status = 0; status <= 3; ++status) {
        // `i` steps through the expected row along with the scales. EXPECT_EQ evaluates its
        // arguments once, so the increment inside it moves one column per scale.
        int i = 0;
        for (int scale : {ScaleSS, ScaleCC, ScalePP}) {
            const ScaleDetail d = scaleDetail(7, scale, r, status, answersOf('9'));
            EXPECT_EQ(d.columns[4].headingId, 788);
            EXPECT_EQ(d.columns[4].value, QString::fromLatin1(expected[status][i++]))
                << status << " " << scaleCode(scale);
        }
    }
}

TEST(ScaleDetailSection, PrototypicalItemsAnsweredTrueInListOrder)
{
    // The list of scale 1 in the content: 12 20 41 95 104 112 165.
    ScoreRecord r;
    // The items are given out of order to show that the result follows the content's list. Item 3
    // is true but not prototypical for this scale, so it must not appear, nor must item 41, which
    // is left open.
    QByteArray a = trueAt({165, 20, 104, 3}, '2');
    a[41] = '9';
    EXPECT_EQ(scaleDetail(4, Scale1, r, 1, a).prototypicalTrue, (QList<int>{20, 104, 165}));
    EXPECT_EQ(scaleDetail(4, Scale1, r, 1, answersOf('1')).prototypicalTrue,
              (QList<int>{12, 20, 41, 95, 104, 112, 165}));
    // For each scale of the four sections, false and open answers list nothing, and true answers
    // list exactly as many items as the content holds for it.
    for (int section = 4; section <= 7; ++section)
        for (int scale : detailSectionScales(section)) {
            EXPECT_TRUE(
                scaleDetail(section, scale, r, 1, answersOf('2')).prototypicalTrue.isEmpty());
            EXPECT_TRUE(
                scaleDetail(section, scale, r, 1, answersOf('9')).prototypicalTrue.isEmpty());
            EXPECT_EQ(scaleDetail(section, scale, r, 1, answersOf('1')).prototypicalTrue.size(),
                      prototypicalItemCount(scale));
        }
    // A string that stops short lists only what it reaches.
    EXPECT_EQ(scaleDetail(4, Scale1, r, 1, QByteArray(" 11111111111111111111111111111111111111111"))
                  .prototypicalTrue,
              (QList<int>{12, 20, 41}));
}

TEST(NoteworthySection, CategoriesListTrueAnswersOnly)
{
    const int headings[] = {177, 178, 179, 180, 181, 182};
    // With everything answered true, each category returns its full list, so these are the list
    // lengths in the content.
    const int counts[] = {10, 13, 12, 9, 2, 4};
    const auto all = noteworthyCategories(answersOf('1'));
    ASSERT_EQ(all.size(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(all[c].headingId, headings[c]);
        EXPECT_EQ(all[c].items.size(), counts[c]);
    }
    for (char answer : {'2', '9'})
        for (const NoteworthyCategory& c : noteworthyCategories(answersOf(answer)))
            EXPECT_TRUE(c.items.isEmpty());
    // iaOptaget in the content: 18 39 63 86 87 106 110 138 139 155.
    const auto some = noteworthyCategories(trueAt({155, 18, 110, 95, 1}, '2'));
    // The result keeps the category's own order although 155 was passed first, and item 95 goes to
    // category 4 instead. Categories without a true answer stay in the list with no items, so
    // indexes remain stable.
    EXPECT_EQ(some[0].items, (QList<int>{18, 110, 155}));
    EXPECT_EQ(some[4].items, (QList<int>{95}));
    EXPECT_TRUE(some[5].items.isEmpty());
    EXPECT_EQ(qStr(183), QStringLiteral("Ingen svar er markeret med 'R' under dette emne."));
}

TEST(SectionPageBreaks, BreakLinesAtTheirExactValues)
{
    // On paper: a line at the break line stays on its page, one a unit lower breaks.
    const struct {
        // `line` is the last y that still fits. The functions take different arguments, so lambdas
        // fix the section and the flag for a further scale, leaving y as the one variable.
        const char* rule;
        std::function<bool(int y)> breaks;
        int line;
    } cases[] = {
        {"section 4, after a scale's values",
         [](int y) { return detailBreaksAfterValues(4, y, true); }, 900},
        {"sections 4-7, after a scale's items",
         [](int y) { return detailBreaksAfterItems(y, true); }, 750},
        {"sections 4-7, before an item", detailBreaksBeforeItem, 950},
        {"section 8, before a heading, an item or the no-answers line", noteworthyBreaksBefore,
         950},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // The values 100 above and 200 below the line show that the rule is a threshold and not a
        // match on one exact y.
        EXPECT_FALSE(c.breaks(c.line - 100));
        EXPECT_FALSE(c.breaks(c.line));
        EXPECT_TRUE(c.breaks(c.line + 1));
        EXPECT_TRUE(c.breaks(c.line + 200));
    }
    EXPECT_FALSE(detailBreaksAfterValues(4, 1100, false)); // the last scale never breaks
    EXPECT_FALSE(detailBreaksAfterValues(6, 1000, true));  // only section 4 breaks there
    EXPECT_FALSE(detailBreaksAfterItems(1000, false));
}

TEST(AllAnswersSection, LettersAndGrid)
{
    // Only '1' and '2' have letters. An open item and an unknown character both give a dash, and
    // so does an item beyond the end of a short string.
    QByteArray a = answersOf('9');
    a[1] = '1';
    a[2] = '2';
    a[3] = 'x';
    EXPECT_EQ(answerLetter(a, 1), QStringLiteral("R"));
    EXPECT_EQ(answerLetter(a, 2), QStringLiteral("F"));
    EXPECT_EQ(answerLetter(a, 3), QStringLiteral("-"));
    EXPECT_EQ(answerLetter(a, 4), QStringLiteral("-"));
    EXPECT_EQ(answerLetter(QByteArray(" 1"), 175), QStringLiteral("-"));

    // Base 65, y0 200, rows of 16.
    struct Case {
        int item, right, left, y;
    };
    // Each column holds 30 items, and every five rows are followed by 5 extra units. Item 6 lies
    // at 200 + 6 * 16 + 5 = 301, item 30 at 200 + 30 * 16 + 5 * 5 = 705. Item 175 is the 25th of
    // the last column: 200 + 25 * 16 + 4 * 5 = 620. The letter starts 2 units after the number's
    // right edge.
    const Case cases[] = {
        {1, 84, 86, 216},     {5, 84, 86, 280},     {6, 84, 86, 301},     {30, 84, 86, 705},
        {31, 144, 146, 216},  {36, 144, 146, 301},  {61, 204, 206, 216},  {91, 284, 286, 216},
        {121, 364, 366, 216}, {151, 444, 446, 216}, {175, 444, 446, 620},
    };
    for (const Case& c : cases) {
        const AnswerCell cell = answerCell(c.item, 65, 200, 16);
        EXPECT_EQ(cell.numberRight, c.right) << c.item;
        EXPECT_EQ(cell.letterLeft, c.left) << c.item;
        EXPECT_EQ(cell.y, c.y) << c.item;
    }
    EXPECT_EQ(allAnswersScreenLines(16), 45);
}
