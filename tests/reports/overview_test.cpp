// The score overview: chart geometry on images (screen and printer), its texts on a printed
// page, and the code line's pieces.
#include "codeline.h"
#include "drawing.h"
#include "reportcontext.h"
#include "reportfixture.h"
#include "reportjob.h"
#include "sections.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Scale indexes serve as column numbers: scale 4 lies at 26 + 26 * 4 = 130 on the screen and at
// 100 + 23 * 4 = 192 on the printer.
struct Chart {
    int a, step;
    int x(int column) const { return a + step * column; }
};
// Chart left edge and column step: screen 26 and 26, printer 100 and 23.
Chart chartOf(bool printer)
{
    return printer ? Chart{100, 23} : Chart{26, 26};
}

// The chart's s: the caption box's top edge is the first fully inked row across the chart,
// at s - 31.
int chartTop(const QImage& image, const Chart& c)
{
    // Rows are tried from the top down and the first full one wins; adding 31 turns the box's edge
    // back into s. Without such a row the result is -1, which is why the callers assert s > 100
    // before they use it in pixel coordinates.
    for (int y = 0; y < image.height(); ++y) {
        bool full = true;
        for (int x = c.a + 1; x < 738 && full; x += 3)
            full = isInk(image.pixel(x, y));
        if (full)
            return y + 31;
    }
    return -1;
}

// Draws the overview section alone for the fixture's person. DoProfileSection's return value goes
// to `lines` when a pointer is given. The lambda can capture locals by reference because drawPage
// calls it before returning.
QImage overview(bool printer, const ScoreRecord& scores, int* lines = nullptr)
{
    TestPersonRecord person = testPerson();
    return drawPage(printer, person, scores, [&](ReportContext& ctx) {
        const int result = DoProfileSection(ctx, 0);
        if (lines)
            *lines = result;
    });
}

// Whether the 6 x 6 marker lies with its centre on (x, y).
bool markerAt(const QImage& image, int x, int y)
{
    // An even width has no middle pixel, so the square reaches 3 to the left and up but 2 to the
    // right and down: centre (130, 220) needs ink in columns 127 to 132 and rows 217 to 222.
    for (int dy = -3; dy <= 2; ++dy)
        for (int dx = -3; dx <= 2; ++dx)
            if (!isInk(image.pixel(x + dx, y + dy)))
                return false;
    return true;
}

TEST(Overview, PointsOfTheBaseRateExamples)
{
    // BR -> offset below s: 115 s+20, 85 s+140, 75 s+180, 35 s+340, 34 s+341, 1 and 0 s+360.
    const struct {
        // Down to BR 35 the offsets follow 480 - 4 * BR, as in 480 - 4 * 85 = 140. Below that the
        // axis is compressed: 34 lies one unit under 35 instead of four, and 1 shares the bottom
        // with 0.
        int br, offset;
    } points[] = {{115, 20}, {85, 140}, {75, 180}, {35, 340}, {34, 341}, {1, 360}, {0, 360}};
    for (bool printer : {false, true}) {
        SCOPED_TRACE(printer ? "printer" : "screen");
        const Chart c = chartOf(printer);
        // Scales 4..10 (1 .. 6A) carry the examples, the others 60.
        ScoreRecord scores = validScores();
        for (int i = 1; i < kScaleCount; ++i)
            scores.iBR_value[i] = 60;
        for (int k = 0; k < 7; ++k)
            scores.iBR_value[4 + k] = points[k].br;
        const QImage image = overview(printer, scores);
        const int s = chartTop(image, c);
        ASSERT_GT(s, 100);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(points[k].br);
            EXPECT_TRUE(markerAt(image, c.x(4 + k), s + points[k].offset));
        }
        // BR 0: no marker, though the line reaches its point.
        const int x0 = c.x(10);
        // A marker centred on s + 360 would have its upper corners at x0 - 3 and x0 + 2 in row s +
        // 357. Scale 9 has BR 1 at the same height, so the line arrives flat, below these two
        // pixels.
        EXPECT_FALSE(isInk(image.pixel(x0 - 3, s + 357)));
        EXPECT_FALSE(isInk(image.pixel(x0 + 2, s + 357)));
        // The separators' dashes at the Part's x values, nothing beside them.
        const QList<int> separators =
            printer ? QList<int>{180, 433, 502, 663} : QList<int>{117, 403, 481, 663};
        // Each position lies half a column after the last scale of a group: 26 + 26 * 3.5 = 117 on
        // the screen, 100 + 23 * 3.5 = 180.5, cut to 180, on the printer.
        for (int x : separators) {
            SCOPED_TRACE(x);
            int inked = 0;
            // The loop reads 352 rows, so a solid line would count 352 and break the upper bound,
            // while a missing separator would leave just the few rows where other lines cross.
            for (int y = s + 9; y <= s + 360; ++y)
                inked += isInk(image.pixel(x, y));
            EXPECT_GT(inked, 120);
            EXPECT_LT(inked, 330); // dashed, not solid
            // Row s + 100 lies between the guides at s + 80 and s + 140, so ink found here would
            // not be a guide's.
            EXPECT_FALSE(isInk(image.pixel(x - 2, s + 100)));
            EXPECT_FALSE(isInk(image.pixel(x + 2, s + 100)));
        }
    }
}

TEST(Overview, NoLineJoinsTwoGroups)
{
    for (bool printer : {false, true}) {
        SCOPED_TRACE(printer ? "printer" : "screen");
        const Chart c = chartOf(printer);
        // Each group ends high and the next begins low: a joining line would cross the gap.
        ScoreRecord scores = validScores();
        for (int i = 1; i < kScaleCount; ++i)
            scores.iBR_value[i] = 50;
        // These are the last scales of their groups. BR 115 lies at s + 20 and BR 0 at s + 360, so
        // a joining line would drop 340 rows within one column step.
        for (int last : {3, 14, 17, 24}) {
            scores.iBR_value[last] = 115;
            scores.iBR_value[last + 1] = 0;
        }
        const QImage image = overview(printer, scores);
        const int s = chartTop(image, c);
        ASSERT_GT(s, 100);
        const QList<int> guides{s + 8, s + 80, s + 140, s + 180, s + 240, s + 340, s + 360};
        for (int last : {3, 14, 17, 24}) {
            SCOPED_TRACE(last);
            int inked = 0;
            // The margin of 5 keeps the markers, which reach at most 3 pixels from their centre,
            // out of the count. Rows s + 10 to s + 357 less five guides make 343, so a separator
            // one pixel wide stays below 360 even if fully inked.
            for (int x = c.x(last) + 5; x <= c.x(last + 1) - 5; ++x) {
                for (int y = s + 10; y < s + 358; ++y)
                    if (!guides.contains(y) && isInk(image.pixel(x, y)))
                        ++inked;
            }
            // Only the dashed separator's column may carry ink.
            EXPECT_LT(inked, 360);
            int offSeparator = 0;
            for (int x = c.x(last) + 5; x <= c.x(last + 1) - 5; ++x) {
                // Leaves out the separator and one pixel on each side. The cast cuts the half
                // unit, so 23 * 3.5 = 80.5 becomes 80 and gives x = 180 on the printer.
                if (std::abs(x - (c.a + int(c.step * (last + 0.5)))) <= 1)
                    continue;
                for (int y = s + 10; y < s + 358; ++y)
                    if (!guides.contains(y) && isInk(image.pixel(x, y)))
                        ++offSeparator;
            }
            EXPECT_EQ(offSeparator, 0);
        }
    }
}

TEST(Overview, AllScalesAtZeroLieFlatWithoutMarkers)
{
    ScoreRecord scores = validScores();
    for (int i = 1; i < kScaleCount; ++i)
        scores.iBR_value[i] = 0;
    const Chart c = chartOf(false);
    const QImage image = overview(false, scores);
    const int s = chartTop(image, c);
    ASSERT_GT(s, 100);
    const QList<int> separators{117, 403, 481, 663};
    // The flat line lies at s + 360, where markers would cover s + 357 to s + 362 and so ink the
    // rows checked here. The separators' columns are passed over because their dashes run down
    // through these rows.
    for (int x = c.a + 2; x < 738; ++x)
        for (int y = s + 355; y <= s + 358 && !separators.contains(x); ++y)
            ASSERT_FALSE(isInk(image.pixel(x, y))) << x << "," << y;
}

TEST(Overview, PrintedTextsAndScreenReturn)
{
    QTemporaryDir dir;
    TestPersonRecord person = testPerson();
    person.SEX = 0;
    person.inpatientStatus = 0;
    ScoreRecord scores = validScores();
    // The validity notes change from V 1 and from 12 omissions on, so with these values the
    // missing remarks on paper cannot be put down to a valid result.
    scores.iRaw[ScaleV] = 1;
    scores.iTotalOmissions = 20;
    const PdfPages pdf = printReport(dir.path(), person, scores, selectionOf({1}));
    ASSERT_EQ(pdf.pages, 2);
    const QString text = pdf.text(2);
    // Sex 0 gets the women's norms; status 0 leaves the status text out; the printed overview
    // has no remarks even for an invalid result.
    EXPECT_TRUE(text.contains(QStringLiteral("KESTRIN ™ Danske normer, kvinder Validitet = 1 "
                                             "Indlæggelse: Personlighedskode:")))
        << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Bemærkninger")));
    // text() joins words with single blanks, so a caption broken after its hyphen reads with a
    // blank inside.
    EXPECT_TRUE(text.contains(QStringLiteral("Validitets- skalaer")));
    EXPECT_TRUE(text.contains(QStringLiteral("X = Åbenhed")));
    EXPECT_TRUE(text.contains(QStringLiteral("PP = Vrangforestillinger")));
    EXPECT_EQ(pdf.findAll(2, QStringLiteral("115")).size(), 2u); // axis on both sides
    EXPECT_EQ(pdf.findAll(2, QStringLiteral("BR")).size(), 2u);
    const PdfWord* name = pdf.find(2, QStringLiteral("KESTRIN"));
    ASSERT_TRUE(name);
    EXPECT_NEAR(name->left, 100, 1.5); // chart edge A on a printer

    // On the screen the remarks come between the title and the norm line.
    int lines = 0;
    // overview() makes its own test person, so the sex and status changed above do not apply here,
    // but the changed scores do.
    overview(false, scores, &lines);
    EXPECT_GT(lines, 60);
    EXPECT_LT(lines, 90);
}

// The code line ------------------------------------------------------------------------------

QList<CodePiece> pieces(std::initializer_list<std::pair<const char*, bool>> list)
{
    QList<CodePiece> out;
    for (const auto& [text, underline] : list)
        out.append({QString::fromUtf8(text), underline});
    return out;
}

TEST(CodeLine, EqualAndNearEqualCodesUnderlined)
{
    ScoreRecord s;
    // 88, 88 and 87 lie within one point of their neighbour in the same level, so all three are
    // underlined; the equal ones keep scale order. A level without scales prints its mark after a
    // dash. The eight scales left at their default tie with one another and follow the last empty
    // mark.
    s.iBR_value[Scale2A] = 88;
    s.iBR_value[Scale8B] = 88;
    s.iBR_value[Scale6A] = 87;
    s.iBR_value[ScaleS] = 74;
    s.iBR_value[ScaleC] = 60;
    s.iBR_value[ScaleP] = 10;
    EXPECT_EQ(personalityCodeLine(s), pieces({{"Personlighedskode: ", false},
                                              {"2A", true},
                                              {"8B", true},
                                              {"6A", true},
                                              {"** ", false},
                                              {"-* ", false},
                                              {"-+ ", false},
                                              {"-\" ", false},
                                              {"1", true},
                                              {"2B", true},
                                              {"3", true},
                                              {"4", true},
                                              {"5", true},
                                              {"6B", true},
                                              {"7", true},
                                              {"8A", true},
                                              {"//", false},
                                              {"-** ", false},
                                              {"-*//", false}}));
}

TEST(CodeLine, NeighboursInDifferentLevelsAreNotUnderlined)
{
    // 86 is two above the 84 of scale 2A, 85 just one. One point is near enough within a level,
    // but 85 belongs to the ** level and 84 to the next, so no underline appears in either case.
    for (int high : {86, 85}) {
        SCOPED_TRACE(high);
        ScoreRecord s;
        for (int i = Scale1; i <= Scale8B; ++i)
            s.iBR_value[i] = 40 + 3 * i; // 52 .. 82, three apart
        s.iBR_value[Scale1] = high;
        s.iBR_value[Scale2A] = 84;
        const QList<CodePiece> line = personalityCodeLine(s);
        ASSERT_GT(line.size(), 3);
        EXPECT_EQ(line[1], (CodePiece{QStringLiteral("1"), false}));
        EXPECT_EQ(line[2], (CodePiece{QStringLiteral("** "), false}));
        EXPECT_EQ(line[3], (CodePiece{QStringLiteral("2A"), false}));
    }
    // Every personality scale appears exactly once; S, C, P below 75 do not appear.
    ScoreRecord s;
    // Because 4 * 29 = 116, the values cycle through 0, 29, 58 and 87, which mixes ties with
    // different levels.
    for (int i = Scale1; i < kScaleCount; ++i)
        s.iBR_value[i] = (i * 29) % 116;
    s.iBR_value[ScaleS] = s.iBR_value[ScaleC] = s.iBR_value[ScaleP] = 74;
    QStringList codes;
    for (const CodePiece& p : personalityCodeLine(s))
        codes << p.text;
    // count() compares whole pieces, so a code is not found by chance inside the caption or
    // another piece.
    for (const char* code : {"1", "2A", "2B", "3", "4", "5", "6A", "6B", "7", "8A", "8B"})
        EXPECT_EQ(codes.count(QString::fromLatin1(code)), 1) << code;
    for (const char* code : {"S", "C", "P"})
        EXPECT_EQ(codes.count(QString::fromLatin1(code)), 0) << code;
}

TEST(CodeLine, SyndromesBelow75AndEqualValuesAcrossABoundary)
{
    ScoreRecord s;
    // The range holds the moderate and the severe syndromes. At 74 none of them is listed, and the
    // first mark then begins with a blank of its own.
    for (int i = ScaleA; i <= ScalePP; ++i)
        s.iBR_value[i] = 74;
    EXPECT_EQ(syndromeCodeLine(s), pieces({{"Syndromkode: ", false},
                                           {" -** ", false},
                                           {"-* ", false},
                                           {"//", false},
                                           {"-** ", false},
                                           {"-*//", false}}));
    // 85 and 84 straddle a level boundary; 84 and 84 are equal in level 2.
    s.iBR_value[ScaleA] = 85;
    s.iBR_value[ScaleD] = 84;
    s.iBR_value[ScaleT] = 84;
    s.iBR_value[ScaleCC] = 90;
    EXPECT_EQ(syndromeCodeLine(s), pieces({{"Syndromkode: ", false},
                                           {"A", false},
                                           {"** ", false},
                                           {"D", true},
                                           {"T", true},
                                           {"* ", false},
                                           {"//", false},
                                           {"CC", false},
                                           {"** ", false},
                                           {"-*//", false}}));
}

TEST(CodeLine, PrintedPiecesFollowOneAnother)
{
    QTemporaryDir dir;
    ScoreRecord scores = validScores();
    // The other scales keep 50 and therefore stand before the quote mark. A gap between two pieces
    // would be read back as a word break, so the unbroken 2A8B6A** shows that each piece starts
    // where the last one ended.
    scores.iBR_value[Scale2A] = 88;
    scores.iBR_value[Scale8B] = 88;
    scores.iBR_value[Scale6A] = 87;
    const PdfPages pdf = printReport(dir.path(), testPerson(), scores, selectionOf({1}));
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral(
        "Personlighedskode: 2A8B6A** -* -+ 12B3456B78A\" //-** -*// Syndromkode: -** -* "
        "//-** -*//")))
        << qPrintable(pdf.text(2));
}

} // namespace
