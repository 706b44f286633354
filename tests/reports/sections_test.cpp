// Report sections 2 to 10 printed to PDF and read back with pdftotext, and drawn for the
// screen into images: texts, positions on the logical page, page breaks with their
// continued captions and page numbers, and each section's height in scroll lines.
#include "adjustmentsection.h"
#include "allanswerssection.h"
#include "answers.h"
#include "fonts.h"
#include "noteworthysection.h"
#include "qstrings.h"
#include "reportcontext.h"
#include "reportfixture.h"
#include "reportframe.h"
#include "reportjob.h"
#include "responsetimesection.h"
#include "scaledetailsection.h"
#include "sections.h"
#include "settings.h"
#include "textout.h"
#include "validitysection.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

constexpr double kNear = 1.5;

class ReportSections : public ::testing::Test {
  protected:
    QTemporaryDir dir;

    // The cover and the sections, printed to a PDF file and read back.
    PdfPages print(const ScoreRecord& scores, const QByteArray& answers,
                   std::initializer_list<int> sections,
                   const TestPersonRecord& person = testPerson())
    {
        return printReport(dir.path(), person, scores, selectionOf(sections), answers);
    }
};

// The words of a page on the line of `top`, left to right.
std::vector<PdfWord> lineAt(const PdfPages& pdf, int page, double top)
{
    std::vector<PdfWord> line;
    for (const PdfWord& w : pdf.words)
        if (w.page == page && std::abs(w.top - top) < 1)
            line.push_back(w);
    std::sort(line.begin(), line.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.left < b.left; });
    return line;
}

QString lineText(const PdfPages& pdf, int page, double top)
{
    QStringList texts;
    for (const PdfWord& w : lineAt(pdf, page, top))
        texts << w.text;
    return texts.join(u' ');
}

// The highest word of the page that starts at x and lies below y.
const PdfWord* firstBelow(const PdfPages& pdf, int page, double x, double y)
{
    const PdfWord* best = nullptr;
    for (const PdfWord& w : pdf.words)
        if (w.page == page && std::abs(w.left - x) < kNear && w.top > y &&
            (!best || w.top < best->top))
            best = &w;
    return best;
}

// The first word of the page equal to text below y.
const PdfWord* findBelow(const PdfPages& pdf, int page, const QString& text, double y)
{
    const PdfWord* best = nullptr;
    for (const PdfWord& w : pdf.words)
        if (w.page == page && w.text == text && w.top > y && (!best || w.top < best->top))
            best = &w;
    return best;
}

int countOf(const PdfPages& pdf, int page, const QString& text)
{
    return int(pdf.findAll(page, text).size());
}

// The lines of a page below the person header's "I øvrigt" row, top to bottom, each the text
// of its words left to right: the section's caption comes first, the footer's lines last.
QStringList bodyLines(const PdfPages& pdf, int page)
{
    const PdfWord* remarks = pdf.find(page, QStringLiteral("øvrigt:"));
    if (!remarks)
        return {};
    std::vector<double> tops;
    for (const PdfWord& w : pdf.words)
        if (w.page == page && w.top > remarks->top + 1)
            tops.push_back(w.top);
    std::sort(tops.begin(), tops.end());
    QStringList lines;
    double last = -100;
    for (double top : tops)
        if (top - last >= 1) {
            lines << lineText(pdf, page, top);
            last = top;
        }
    return lines;
}

QString continued(const QString& caption)
{
    return caption + QStringLiteral(", fortsat");
}

// The lowest row with ink in an image.
int lowestInk(const QImage& image)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y)))
                return y;
    return -1;
}

// Draws a section for the screen from top 10 into a tall image; returns its scroll lines
// and the lowest row it inked.
std::pair<int, int> onScreen(const ScoreRecord& scores, const QByteArray& answers,
                             int (*section)(ReportContext&, int),
                             const TestPersonRecord& person = testPerson())
{
    int lines = -1;
    const QImage image = drawPage(
        false, person, scores, [&](ReportContext& ctx) { lines = section(ctx, 10); }, 6000,
        answers);
    return {lines, lowestInk(image)};
}

// Every word of the section's pages keeps above the footer's logo (bottom - 112), apart
// from the footer's own words below its rule (the rights notice from left + 95, the page
// number at the right margin); and no word runs past the right margin.
void expectClearOfFooter(const PdfPages& pdf, int fromPage)
{
    for (const PdfWord& w : pdf.words) {
        if (w.page < fromPage || (w.top > pdf.pageHeight - 100 && w.left > 50 + 95 - kNear))
            continue;
        EXPECT_LE(w.bottom, pdf.pageHeight - 112)
            << "page " << w.page << " " << qPrintable(w.text) << " at " << w.top;
        EXPECT_LE(w.right, 750 + kNear) << qPrintable(w.text);
    }
}

// The section's lines against its drawing: lines x 12 + base (top, and what the formula
// takes off) is the final y, which lies `final` below the lowest ink within a line's
// descent.
void expectScreenLines(int lines, int base, int final)
{
    EXPECT_GT(lines * 12 + base, final - 12);
    EXPECT_LE(lines * 12 + base, final + 8);
}

// "Side n" of a page.
int pageNumber(const PdfPages& pdf, int page)
{
    const PdfWord* side = pdf.find(page, QStringLiteral("Side"));
    if (!side)
        return 0;
    const auto line = lineAt(pdf, page, side->top);
    return line.back().text.toInt();
}

// On every page a scale detail section runs on to, the line below the continued caption is
// a scale's title: that of a scale starting there (with its stars), or that of the scale
// going on from the page before, with ", fortsat". Returns the number of pages of the latter.
int expectScalesOpenContinuedPages(const PdfPages& pdf)
{
    QStringList captions, titles;
    for (int section = kFirstDetailSection; section <= kLastDetailSection; ++section) {
        captions << continued(qStr(detailSectionCaptionId(section)));
        for (int scale : detailSectionScales(section))
            titles << qStr(scaleDetail(section, scale, validScores(), 1, answersOf('9')).titleId);
    }
    const auto titleOf = [&](const QString& line) {
        for (const QString& title : titles)
            if (line == title || line == title + u'*' || line == title + QStringLiteral("**"))
                return title;
        return QString();
    };
    QString current; // the scale whose title came last
    int goingOn = 0;
    for (int page = 1; page <= pdf.pages; ++page) {
        const QStringList lines = bodyLines(pdf, page);
        if (lines.size() >= 2 && captions.contains(lines[0])) {
            SCOPED_TRACE(testing::Message() << "page " << page << ": " << qPrintable(lines[1]));
            const bool goesOn = !current.isEmpty() && lines[1] == continued(current);
            EXPECT_TRUE(goesOn || !titleOf(lines[1]).isEmpty());
            goingOn += goesOn;
        }
        for (const QString& line : lines)
            if (!titleOf(line).isEmpty())
                current = titleOf(line);
    }
    return goingOn;
}

} // namespace

// --- every section ------------------------------------------------------------------------

TEST_F(ReportSections, EverySectionOpensWithItsOwnCaption)
{
    // Sections 2 to 10 and the string of each one's caption, which is also its title in the
    // viewer's list and the print selection. (Section 1 opens with the chart's heading.)
    const struct {
        int section;
        int captionId;
    } cases[] = {{2, 732}, {3, 733}, {4, 734}, {5, 735},  {6, 736},
                 {7, 737}, {8, 738}, {9, 910}, {10, 5700}};
    QStringList expected;
    for (const auto& c : cases) {
        expected << qStr(c.captionId);
        EXPECT_EQ(reportSection(c.section)->titleId, c.captionId) << c.section;
    }
    // Every item true: sections 4, 6 and 8 run on to more pages, each opening with the
    // caption of the section that goes on and ", fortsat".
    const PdfPages pdf = print(validScores(), answersOf('1'), {2, 3, 4, 5, 6, 7, 8, 9, 10});
    QStringList opened;
    int continuedPages = 0;
    for (int page = 2; page <= pdf.pages; ++page) {
        const QStringList lines = bodyLines(pdf, page);
        ASSERT_FALSE(lines.isEmpty()) << "page " << page;
        if (!opened.isEmpty() && lines[0] == continued(opened.last()))
            ++continuedPages;
        else
            opened << lines[0];
    }
    EXPECT_EQ(opened, expected);
    EXPECT_GE(continuedPages, 3);
}

// --- section 2 ----------------------------------------------------------------------------

TEST_F(ReportSections, ValidityPrintsOmissionsScoresAndNotes)
{
    ScoreRecord s = validScores();
    s.iTotalOmissions = 12;
    s.iRaw[ScaleV] = 0;
    s.iRaw[ScaleX] = 179;
    s.iBR_value[ScaleX] = 97;
    s.iRaw[ScaleY] = 9;
    s.iBR_value[ScaleY] = 75;
    s.iRaw[ScaleZ] = 21;
    s.iBR_value[ScaleZ] = 76;
    const PdfPages pdf = print(s, answersOf('2'), {2});
    ASSERT_EQ(pdf.pages, 2);
    const QString text = pdf.text(2);
    EXPECT_TRUE(text.contains(QStringLiteral("Validitetsskalaer og udeladelser Udeladelser "
                                             "Totalt antal udeladte svar: 12 Hele denne "
                                             "besvarelse er ugyldig (udeladte svar > 11).")));
    EXPECT_TRUE(text.contains(QStringLiteral("Validitet (Skala V) Råscore 0 Note: Validitetsscore "
                                             "bør være 0 for en gyldig besvarelse.")));
    EXPECT_TRUE(text.contains(QStringLiteral("OBS! Åbenhed råscore > 178.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Social ønskværdighed (Skala Y)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Note: Det anbefales at være opmærksom, hvis BR "
                                             "score > 75 (dette gør dog ikke profilen ugyldig).")));
    EXPECT_TRUE(text.contains(QStringLiteral("OBS! Base rate værdi > 75.")));
    // V has no base rate: three of the four blocks show the second column.
    EXPECT_EQ(countOf(pdf, 2, QStringLiteral("Råscore")), 4);
    EXPECT_EQ(countOf(pdf, 2, QStringLiteral("Endelig")), 3);

    // The caption 20 below the person header; the count 3 units after its label.
    const PdfWord* caption = pdf.find(2, QStringLiteral("Validitetsskalaer"));
    const PdfWord* omissions = pdf.find(2, QStringLiteral("Udeladelser"));
    ASSERT_TRUE(caption && omissions);
    EXPECT_NEAR(caption->left, 50, kNear);
    EXPECT_NEAR(omissions->left, 50, kNear);
    const auto row = lineAt(pdf, 2, findBelow(pdf, 2, QStringLiteral("Totalt"), 0)->top);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_NEAR(row[4].left, row[3].right + 3, kNear);
    // X: the final BR in the second column, 30 after "Råscore".
    const PdfWord* xTitle = pdf.find(2, QStringLiteral("X)"));
    ASSERT_TRUE(xTitle);
    const PdfWord* raw = findBelow(pdf, 2, QStringLiteral("Råscore"), xTitle->top);
    const PdfWord* br = findBelow(pdf, 2, QStringLiteral("Endelig"), xTitle->top);
    ASSERT_TRUE(raw && br);
    EXPECT_NEAR(br->left, raw->right + 30, kNear);
    EXPECT_EQ(lineText(pdf, 2, firstBelow(pdf, 2, 50, raw->top)->top), QStringLiteral("179 97"));
}

TEST_F(ReportSections, ValidityBlockOfVIsAsTallAsTheOthers)
{
    const PdfPages pdf = print(validScores(), answersOf('2'), {2});
    // With one-line notes everywhere, every block is equally tall.
    // The blocks come in the order V, X, Y, Z down the page.
    std::vector<double> titles;
    for (const char* code : {"V)", "X)", "Y)", "Z)"}) {
        const PdfWord* w = pdf.find(2, QString::fromLatin1(code));
        ASSERT_TRUE(w) << code;
        if (!titles.empty()) {
            EXPECT_GT(w->top, titles.back()) << code;
        }
        titles.push_back(w->top);
    }
    EXPECT_NEAR(titles[1] - titles[0], titles[3] - titles[2], 0.5);
    EXPECT_NEAR(titles[2] - titles[1], titles[3] - titles[2], 0.5);
    const PdfWord* note = pdf.find(2, QStringLiteral("Note:"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(pdf.text(2).contains(
        QStringLiteral("Note: Antal udeladte svar bør være 0 for en gyldig besvarelse.")));
}

TEST_F(ReportSections, ValidityScreenLines)
{
    const auto [lines, ink] = onScreen(validScores(), answersOf('2'), DoValiditySection);
    // The final y lies 30 below the last note, whose lowest ink is a few units above its
    // line's bottom; lines are (final y - top) / 12.
    expectScreenLines(lines, 10, ink + 30);
}

// --- section 3 ----------------------------------------------------------------------------

TEST_F(ReportSections, AdjustmentBlockFivePerInpatientStatus)
{
    struct Case {
        int status;
        const char* statusText;
        const char *ss, *cc, *pp;
    };
    const Case cases[] = {
        {0, "Ikke indlagt", "Nej", "Nej", "Nej"},
        {1, "Ambulant eller indlagt med Akse I varighed af mere end 4 uger", "Nej", "Nej", "Nej"},
        {2, "Indlagt med Akse I varighed af mindre end 1 uge", "6", "10", "4"},
        {3, "Indlagt med Akse I varighed af 1-4 uger", "4", "8", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        TestPersonRecord person = testPerson();
        person.inpatientStatus = c.status;
        const PdfPages pdf = print(validScores(), answersOf('2'), {3}, person);
        ASSERT_EQ(pdf.pages, 2);
        const PdfWord* block = pdf.find(2, QStringLiteral("CC,"));
        ASSERT_TRUE(block);
        // Headings at 50, 220, 390, 560; the values on the row below the headings.
        const PdfWord* heading = firstBelow(pdf, 2, 220, block->top);
        ASSERT_TRUE(heading);
        EXPECT_EQ(lineText(pdf, 2, heading->top),
                  QStringLiteral("Indlæggelse Skala SS justering Skala CC justering Skala PP "
                                 "justering"));
        const PdfWord* ss = firstBelow(pdf, 2, 220, heading->top);
        const PdfWord* cc = firstBelow(pdf, 2, 390, heading->top);
        const PdfWord* pp = firstBelow(pdf, 2, 560, heading->top);
        ASSERT_TRUE(ss && cc && pp);
        EXPECT_EQ(ss->text, QString::fromLatin1(c.ss));
        EXPECT_EQ(cc->text, QString::fromLatin1(c.cc));
        EXPECT_EQ(pp->text, QString::fromLatin1(c.pp));
        EXPECT_EQ(ss->top, cc->top);
        // The status text wraps within its 150-unit column from x 50.
        QStringList status;
        for (const PdfWord& w : pdf.words)
            if (w.page == 2 && w.top >= ss->top - 0.5 && w.top < pdf.pageHeight - 150 &&
                w.left >= 50 - kNear && w.right <= 200 + kNear && w.top < ss->top + 100 &&
                !(w.text == QStringLiteral("Fornægtelse/klager")))
                status << w.text;
        EXPECT_TRUE(status.join(u' ').startsWith(QString::fromUtf8(c.statusText)))
            << qPrintable(status.join(u' '));
        // Block 4: with A and D low, "N/A" under "A/D værdi" and the status under
        // "Indlæggelse".
        const PdfWord* ad = pdf.find(2, QStringLiteral("A/D"));
        ASSERT_TRUE(ad);
        EXPECT_EQ(firstBelow(pdf, 2, 50, ad->top)->text, QStringLiteral("N/A"));
        EXPECT_EQ(firstBelow(pdf, 2, 220, ad->top)->text,
                  QString::fromUtf8(c.statusText).section(u' ', 0, 0));
    }
}

TEST_F(ReportSections, AdjustmentWrappedHeadingPushesTheValuesDown)
{
    ScoreRecord s = validScores();
    s.iHighestPersonalityScale = 0;
    s.iBR_value[ScaleA] = 75;
    s.iBR_value[ScaleD] = 60;
    s.iADValue = 0;
    const PdfPages pdf = print(s, answersOf('2'), {3});
    ASSERT_EQ(pdf.pages, 2);
    const PdfWord* title = pdf.find(2, QStringLiteral("Fornægtelse/klager"));
    ASSERT_TRUE(title);
    // "Højest rangerende skala for kliniske personlighedsmønstre" wraps in 50..200; the
    // value row starts below its last line.
    const PdfWord* value = nullptr;
    for (const PdfWord& w : pdf.words)
        if (w.page == 2 && w.text == QStringLiteral("Skala") && std::abs(w.left - 50) < kNear &&
            w.top > title->top)
            value = &w;
    ASSERT_TRUE(value);
    double lastHeading = 0;
    std::set<int> headingLines;
    for (const PdfWord& w : pdf.words)
        if (w.page == 2 && w.top > title->top + 1 && w.top < value->top - 1 && w.left < 200) {
            lastHeading = std::max(lastHeading, w.bottom);
            headingLines.insert(int(w.top));
        }
    EXPECT_GE(headingLines.size(), 2u);
    EXPECT_GE(value->top, lastHeading - 1);
    // "Skala " with a blank for highest scale 0; "Nej" for no denial adjustment at 220.
    EXPECT_EQ(lineText(pdf, 2, value->top), QStringLiteral("Skala Nej"));
    // A at 75: "Ja" for A, "Nej" for D; the A/D value and both amounts as numbers.
    const PdfWord* anxiety = pdf.find(2, QStringLiteral("(Skala"));
    ASSERT_TRUE(anxiety);
    EXPECT_EQ(lineText(pdf, 2, anxiety->top), QStringLiteral("Angst (Skala A) 75 Ja"));
    const PdfWord* ad = pdf.find(2, QStringLiteral("A/D"));
    ASSERT_TRUE(ad);
    EXPECT_EQ(firstBelow(pdf, 2, 50, ad->top)->text, QStringLiteral("0"));
    EXPECT_EQ(firstBelow(pdf, 2, 390, ad->top)->text, QStringLiteral("0"));
    EXPECT_EQ(firstBelow(pdf, 2, 560, ad->top)->text, QStringLiteral("0"));
}

TEST_F(ReportSections, AdjustmentAlwaysSeventyFiveScreenLines)
{
    EXPECT_EQ(onScreen(validScores(), answersOf('2'), DoAdjustmentSection).first, 75);
    TestPersonRecord person = testPerson();
    person.inpatientStatus = 0;
    EXPECT_EQ(onScreen(ScoreRecord(), answersOf('9'), DoAdjustmentSection, person).first, 75);
}

// --- sections 4 to 7 ----------------------------------------------------------------------

TEST_F(ReportSections, DetailStarsAndNotes)
{
    ScoreRecord s = validScores();
    s.iBR_value[Scale1] = 74;
    s.iBR_value[Scale2A] = 75;
    s.iBR_value[Scale2B] = 84;
    s.iBR_value[Scale3] = 85;
    const PdfPages pdf = print(s, answersOf('2'), {4});
    ASSERT_GE(pdf.pages, 2);
    const auto titleLine = [&](const char* code) {
        for (int page = 2; page <= pdf.pages; ++page)
            if (const PdfWord* w = pdf.find(page, QString::fromLatin1(code)))
                return lineAt(pdf, page, w->top);
        return std::vector<PdfWord>();
    };
    // The stars follow the title's text at once.
    for (const char* title : {"1)", "2A)*", "2B)*", "3)**"})
        EXPECT_EQ(titleLine(title).size(), 3u) << title;
    EXPECT_TRUE(titleLine("2A)").empty());
    int single = 0, two = 0;
    for (int page = 2; page <= pdf.pages; ++page) {
        single += countOf(pdf, page, QStringLiteral("(*)"));
        two += countOf(pdf, page, QStringLiteral("(**)"));
    }
    EXPECT_EQ(single, 2);
    EXPECT_EQ(two, 1);
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("(*) Bemærk: Endelig base rate score > 74.")));
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("(**) Bemærk: Endelig base rate score > 84.")));
}

TEST_F(ReportSections, DetailColumnsOfSectionsFiveSixAndSeven)
{
    ScoreRecord s = validScores(); // no disclosure adjustment
    s.iRaw[ScaleS] = 11;
    s.iOmissions[ScaleS] = 1;
    s.iUnadjustedBR_value[ScaleS] = 66;
    s.iBR_value[ScaleS] = 64;
    s.iBR_value[ScaleA] = 77;
    s.iBR_value[ScaleSS] = 81;
    TestPersonRecord person = testPerson();
    person.inpatientStatus = 2;
    const PdfPages pdf = print(s, answersOf('2'), {5, 6, 7}, person);

    // Section 5: "0" under "Justering for Åbenhed" (x 330) where section 6 says "Nej".
    int page5 = 0, page6 = 0, page7 = 0;
    for (int page = 2; page <= pdf.pages; ++page) {
        const QString t = pdf.text(page);
        if (!page5 && t.contains(QStringLiteral("Svær personlighedspatologi")))
            page5 = page;
        if (!page6 && t.contains(QStringLiteral("Moderate kliniske syndromer")))
            page6 = page;
        if (!page7 && t.contains(QStringLiteral("Svære kliniske syndromer")))
            page7 = page;
    }
    ASSERT_TRUE(page5 && page6 && page7);
    const PdfWord* s5 = pdf.find(page5, QStringLiteral("(Skala"));
    ASSERT_TRUE(s5);
    const PdfWord* heading = firstBelow(pdf, page5, 50, s5->top);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text, QStringLiteral("Råscore"));
    const PdfWord* values = firstBelow(pdf, page5, 50, heading->top + 1);
    ASSERT_TRUE(values);
    // Values: 11 at 50, 1 at 110, 66 at 220, 0 at 330, the A/D "Nej" at 450, 64 at 600.
    const auto row = lineAt(pdf, page5, values->top);
    ASSERT_EQ(row.size(), 6u);
    const double xs[] = {50, 110, 220, 330, 450, 600};
    const char* texts[] = {"11", "1", "66", "0", "Nej", "64"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(row[i].left, xs[i], kNear) << i;
        EXPECT_EQ(row[i].text, QString::fromLatin1(texts[i]));
    }

    // Section 6: five columns, the final BR under its heading at left + 400; "*" for A.
    const PdfWord* a = pdf.find(page6, QStringLiteral("A)*"));
    ASSERT_TRUE(a);
    const PdfWord* final6 = findBelow(pdf, page6, QStringLiteral("Endelig"), a->top);
    ASSERT_TRUE(final6);
    EXPECT_NEAR(final6->left, 450, kNear);
    const PdfWord* aValue = findBelow(pdf, page6, QStringLiteral("77"), final6->top);
    ASSERT_TRUE(aValue);
    EXPECT_NEAR(aValue->left, 450, kNear);
    const auto row6 = lineAt(pdf, page6, aValue->top);
    ASSERT_EQ(row6.size(), 5u);
    EXPECT_EQ(row6[3].text, QStringLiteral("Nej"));

    // Section 7, status 2: SS +6 under "Justering for indlæggelse" at 450.
    const PdfWord* ssTitle = pdf.find(page7, QStringLiteral("SS)*"));
    ASSERT_TRUE(ssTitle);
    const PdfWord* inpatient = findBelow(pdf, page7, QStringLiteral("indlæggelse"), ssTitle->top);
    ASSERT_TRUE(inpatient);
    const PdfWord* ss = firstBelow(pdf, page7, 450, inpatient->top + 1);
    ASSERT_TRUE(ss);
    EXPECT_EQ(ss->text, QStringLiteral("6"));
    EXPECT_EQ(lineAt(pdf, page7, ss->top)[3].text, QStringLiteral("0"));
}

TEST_F(ReportSections, DetailWithoutTrueAnswersShowsTheEmptyLine)
{
    const PdfPages pdf = print(validScores(), answersOf('2'), {4, 5, 6, 7});
    int empty = 0;
    for (int page = 2; page <= pdf.pages; ++page)
        empty += int(pdf.text(page).count(
            QStringLiteral("Prototypiske svar: Ingen prototypiske svar er markerede på denne "
                           "skala.")));
    EXPECT_EQ(empty, 11 + 3 + 7 + 3);
    expectClearOfFooter(pdf, 2);
}

TEST_F(ReportSections, DetailsRunOverPagesWithContinuedCaptions)
{
    // Every item true: every prototypical item is listed with its (wrapping) text.
    const PdfPages pdf = print(validScores(), answersOf('1'), {4, 6, 8});
    ASSERT_GE(pdf.pages, 6);
    for (int page = 2; page <= pdf.pages; ++page)
        EXPECT_EQ(pageNumber(pdf, page), page - 1) << "page " << page;
    int page4Last = 0, page6First = 0;
    for (int page = 2; page <= pdf.pages; ++page) {
        const QString t = pdf.text(page);
        if (page > 2 && t.contains(QStringLiteral("Kliniske personlighedsmønstre, fortsat"))) {
            page4Last = page;
            // A continued page starts with its caption 20 below the person header.
            const PdfWord* caption = pdf.find(page, QStringLiteral("Kliniske"));
            ASSERT_TRUE(caption);
            EXPECT_NEAR(caption->left, 50, kNear);
            const PdfWord* next = firstBelow(pdf, page, 50, caption->top + 1);
            ASSERT_TRUE(next);
            EXPECT_NE(next->text, QStringLiteral("Side"));
        }
        if (!page6First && t.contains(QStringLiteral("Moderate kliniske syndromer")))
            page6First = page;
    }
    ASSERT_GT(page4Last, 2);
    // Section 4 ends with 8B on its last page, with no page broken after it.
    EXPECT_TRUE(pdf.text(page4Last).contains(QStringLiteral("Masochistisk (Skala 8B)")));
    EXPECT_EQ(page6First, page4Last + 1);
    EXPECT_FALSE(pdf.text(page6First).contains(QStringLiteral("fortsat")));
    // The item numbers of scale 1, in list order.
    QString all;
    for (int page = 2; page < page6First; ++page)
        all += pdf.text(page) + u' ';
    EXPECT_TRUE(all.contains(QStringLiteral("Skizoid (Skala 1)")));
    static const QRegularExpression scale1(
        QStringLiteral("Skizoid \\(Skala 1\\).*?Prototypiske svar: 12\\. .*? 20\\. .*? 41\\. .*? "
                       "95\\. .*? 104\\. .*? 112\\. .*? 165\\. .*?Ængstelig"));
    EXPECT_TRUE(scale1.match(all).hasMatch());
    // Item 20's long text wraps in its box: the next lines start under its first word.
    const PdfWord* twenty = pdf.find(2, QStringLiteral("20."));
    ASSERT_TRUE(twenty);
    const auto first = lineAt(pdf, 2, twenty->top);
    ASSERT_GE(first.size(), 2u);
    EXPECT_NEAR(first[1].left, twenty->right + 2, kNear);
    const PdfWord* second = firstBelow(pdf, 2, first[1].left, twenty->top + 1);
    ASSERT_TRUE(second);
    EXPECT_LT(second->top - twenty->top, 25);
    const PdfWord* third = firstBelow(pdf, 2, first[1].left, second->top + 1);
    ASSERT_TRUE(third);
    EXPECT_NEAR(third->top - second->top, second->top - twenty->top, 0.5);
    expectClearOfFooter(pdf, 2);
    expectScalesOpenContinuedPages(pdf);
}

TEST_F(ReportSections, DetailItemsLowOnThePageContinueOnTheNext)
{
    // Section 5 started low on its page: the items of S would run into the footer, so the
    // item whose top lies below 950 moves to the next page.
    const PdfPages pdf = printFramed(
        dir.filePath(QStringLiteral("low.pdf")), testPerson(), validScores(), answersOf('1'),
        [](ReportContext& ctx, int) { EXPECT_GT(severePersonalitySection(ctx, 700), 0); });
    ASSERT_GE(pdf.pages, 2);
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("Skizotypal (Skala S)")));
    EXPECT_TRUE(pdf.text(2).startsWith(QStringLiteral("KESTRIN™")));
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("Svær personlighedspatologi, fortsat")));
    static const QRegularExpression number(QStringLiteral("^\\d+\\.$"));
    int onFirst = 0;
    for (const PdfWord& w : pdf.words)
        if (w.page == 1 && w.left < 60 && number.match(w.text).hasMatch()) {
            ++onFirst;
            EXPECT_LE(w.top, 950 + 25);
        }
    EXPECT_GT(onFirst, 0);
    EXPECT_LT(onFirst, 9);
    expectClearOfFooter(pdf, 1);
    // The items of S go on under S's title.
    const QStringList lines = bodyLines(pdf, 2);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], continued(QStringLiteral("Svær personlighedspatologi")));
    EXPECT_EQ(lines[1], continued(QStringLiteral("Skizotypal (Skala S)")));
    EXPECT_TRUE(number.match(lines[2].section(u' ', 0, 0)).hasMatch()) << qPrintable(lines[2]);
}

TEST_F(ReportSections, DetailScaleGoingOnToANewPageOpensItWithItsTitle)
{
    // Sections started lower and lower on the page, every item true: the page breaks before
    // an item, after a scale's values and after its items fall on every kind of line.
    // Item numbers are never bold, on a page after a continued title neither (runs of bold
    // text as pdftohtml marks them).
    const auto boldNumbers = [](const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdftohtml"),
                {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"), path});
        EXPECT_TRUE(p.waitForFinished(60000));
        static const QRegularExpression bold(QStringLiteral("<b>\\d+\\.\\s*</b>"));
        return int(QString::fromUtf8(p.readAllStandardOutput()).count(bold));
    };
    int goingOn = 0;
    for (auto section : {personalityPatternSection, moderateSyndromeSection})
        for (int start = 560; start <= 760; start += 8) {
            SCOPED_TRACE(start);
            const QString path = dir.filePath(QStringLiteral("start.pdf"));
            const PdfPages pdf =
                printFramed(path, testPerson(), validScores(), answersOf('1'),
                            [&](ReportContext& ctx, int) { EXPECT_GT(section(ctx, start), 0); });
            ASSERT_GE(pdf.pages, 2);
            goingOn += expectScalesOpenContinuedPages(pdf);
            expectClearOfFooter(pdf, 1);
            EXPECT_EQ(boldNumbers(path), 0);
        }
    EXPECT_GT(goingOn, 0);
}

TEST_F(ReportSections, DetailScreenLines)
{
    for (auto section : {personalityPatternSection, severeSyndromeSection}) {
        const auto [lines, ink] = onScreen(validScores(), answersOf('1'), section);
        // (final y - top - 24) / 12, the final y 30 below the last item's line.
        expectScreenLines(lines, 10 + 24, ink + 30);
    }
}

// --- section 8 ----------------------------------------------------------------------------

TEST_F(ReportSections, NoteworthyWithoutTrueAnswers)
{
    for (char answer : {'2', '9'}) {
        const PdfPages pdf = print(validScores(), answersOf(answer), {8});
        ASSERT_EQ(pdf.pages, 2);
        EXPECT_TRUE(pdf.text(2).contains(QStringLiteral(
            "Bemærkelseværdige (\"kritiske\") svar Nedenfor er angivet bemærkelsesværdige svar "
            "(jf. KESTRIN Vejledning, pp. 81-82). Optaget af sit helbred Ingen svar er markeret "
            "med 'R' under dette emne. Interpersonel fremmedgørelse Ingen svar")));
        EXPECT_EQ(int(pdf.text(2).count(QStringLiteral("Ingen svar er markeret med 'R'"))), 6);
        EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("Spiseforstyrrelser Ingen svar")));
    }
}

TEST_F(ReportSections, NoteworthyNumbersAlignAndPagesBreakBeforeAnItem)
{
    const PdfPages pdf = print(validScores(), answersOf('1'), {8, 9});
    ASSERT_GE(pdf.pages, 4);
    static const QRegularExpression number(QStringLiteral("^\\d+\\.$"));
    std::vector<double> rights;
    int items = 0;
    int lastSectionPage = 0;
    for (const PdfWord& w : pdf.words) {
        if (w.page < 2 || !number.match(w.text).hasMatch() || w.left > 100)
            continue;
        rights.push_back(w.right);
        ++items;
        lastSectionPage = std::max(lastSectionPage, w.page);
        // No item starts below 950; its text starts 5 after the number column.
        EXPECT_LE(w.top, 950 + kNear + 22) << qPrintable(w.text);
        const auto line = lineAt(pdf, w.page, w.top);
        const auto at = std::find_if(line.begin(), line.end(),
                                     [&](const PdfWord& x) { return x.left > w.right; });
        ASSERT_NE(at, line.end());
        EXPECT_NEAR(at->left, *std::max_element(rights.begin(), rights.end()) + 5, kNear);
    }
    EXPECT_EQ(items, 10 + 13 + 12 + 9 + 2 + 4);
    const auto [lo, hi] = std::minmax_element(rights.begin(), rights.end());
    EXPECT_LT(*hi - *lo, 0.6);
    EXPECT_GE(lastSectionPage, 3);
    for (int page = 3; page <= lastSectionPage; ++page) {
        EXPECT_TRUE(pdf.text(page).startsWith(QStringLiteral("KESTRIN™")));
        EXPECT_TRUE(pdf.text(page).contains(
            QStringLiteral("Bemærkelseværdige (\"kritiske\") svar, fortsat")));
    }
    for (int page = 2; page <= pdf.pages; ++page)
        EXPECT_EQ(pageNumber(pdf, page), page - 1);
    // All answers follows on a page of its own.
    EXPECT_TRUE(pdf.text(lastSectionPage + 1).contains(QStringLiteral("Alle svar")));
    expectClearOfFooter(pdf, 2);
}

TEST_F(ReportSections, NoteworthyLinesAtTheBreakLineKeepOutOfTheFooter)
{
    // Where pdftotext reads the top of a word that the section writes at y: the offset
    // turns the tops read back into the y the section wrote the lines at.
    double offset = 0;
    {
        const PdfPages pdf =
            printFramed(dir.filePath(QStringLiteral("offset.pdf")), testPerson(), validScores(),
                        someAnswers(), [](ReportContext& ctx, int) {
                            ctx.painter().setFont(reportFont(ctx, 16));
                            tessutil::textOutAt(ctx.dc, 50, 500, QStringLiteral("166."));
                        });
        const PdfWord* probe = pdf.find(1, QStringLiteral("166."));
        ASSERT_TRUE(probe);
        offset = probe->top - 500;
    }
    const QList<NoteworthyCategory> all = noteworthyCategories(answersOf('1'));
    const auto trueIn = [&](int categories) {
        QByteArray answers = answersOf('2');
        for (int c = 0; c < categories; ++c)
            for (int item : all[c].items)
                answers[item] = '1';
        return answers;
    };
    const auto headingWord = [](int category) { return qStr(176 + category).section(u' ', 0, 0); };
    // Each fixture is drawn from tops that bring its anchor from 30 units above the break
    // line to 30 below it.
    const struct {
        const char* fixture;
        QByteArray answers;
        QString anchor;
    } cases[] = {
        // The first category's items end just above or below the break line; the five
        // categories after it follow, listing what they share of those items or their
        // "no answers" line.
        {"first category", trueIn(1), QStringLiteral("%1.").arg(all[0].items.last())},
        // The second category's heading falls just above the line, its first item below.
        {"two categories", trueIn(2), headingWord(2)},
        // Headings and "no answers" lines only.
        {"no true answers", answersOf('2'), headingWord(4)},
    };
    static const QRegularExpression number(QStringLiteral("^\\d+\\.$"));
    const QString noAnswers = qStr(183);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto noteworthy = noteworthyCategories(c.answers);
        int start = 0;
        const PdfPages first = printFramed(
            dir.filePath(QStringLiteral("first.pdf")), testPerson(), validScores(), c.answers,
            [&](ReportContext& ctx, int top) { DoNoteworthySection(ctx, start = top); });
        const PdfWord* anchor = first.find(1, c.anchor);
        ASSERT_TRUE(anchor);
        for (int shift = -30; shift <= 30; shift += 2) {
            const int top = start + int(std::lround(950 + shift - anchor->top));
            SCOPED_TRACE(top);
            const PdfPages pdf = printFramed(
                dir.filePath(QStringLiteral("near.pdf")), testPerson(), validScores(), c.answers,
                [&](ReportContext& ctx, int) { EXPECT_GT(DoNoteworthySection(ctx, top), 0); });
            ASSERT_GE(pdf.pages, 2);
            expectClearOfFooter(pdf, 1);
            int items = 0, emptyLines = 0;
            for (int page = 1; page <= pdf.pages; ++page) {
                // A page the section runs on to opens with its caption, ", fortsat".
                if (page > 1) {
                    EXPECT_TRUE(pdf.text(page).startsWith(QStringLiteral("KESTRIN™")));
                    const QStringList lines = bodyLines(pdf, page);
                    ASSERT_FALSE(lines.isEmpty());
                    EXPECT_EQ(lines[0], continued(qStr(738)));
                }
                // No heading, item or "no answers" line starts below the break line.
                for (const PdfWord& w : pdf.words) {
                    const bool item = w.left < 100 && number.match(w.text).hasMatch();
                    if (w.page == page && (item || std::abs(w.left - 50) < kNear)) {
                        EXPECT_LE(w.top - offset, 950.5) << qPrintable(w.text);
                    }
                    items += w.page == page && item;
                }
                emptyLines += int(pdf.text(page).count(noAnswers));
            }
            // Each heading once, with its first line below it on the same page.
            int listed = 0, empty = 0;
            for (int category = 1; category <= kNoteworthyCategories; ++category) {
                std::vector<PdfWord> headings;
                for (int page = 1; page <= pdf.pages; ++page)
                    for (const PdfWord& w : pdf.findAll(page, headingWord(category)))
                        if (std::abs(w.left - 50) < kNear)
                            headings.push_back(w);
                ASSERT_EQ(headings.size(), 1u) << category;
                const PdfWord& h = headings[0];
                const PdfWord* line = nullptr;
                for (const PdfWord& w : pdf.words)
                    if (w.page == h.page && w.top > h.top + 1 && w.top < h.top + 40 &&
                        w.left < 100 && (!line || w.top < line->top))
                        line = &w;
                ASSERT_TRUE(line) << category;
                const auto& listedItems = noteworthy[category - 1].items;
                EXPECT_EQ(line->text, listedItems.isEmpty()
                                          ? noAnswers.section(u' ', 0, 0)
                                          : QStringLiteral("%1.").arg(listedItems.first()));
                listed += int(listedItems.size());
                empty += listedItems.isEmpty();
            }
            EXPECT_EQ(items, listed);
            EXPECT_EQ(emptyLines, empty);
        }
    }
}

TEST_F(ReportSections, NoteworthyScreenLines)
{
    const auto [lines, ink] = onScreen(validScores(), answersOf('1'), DoNoteworthySection);
    // (final y - top) / 12, the final y 20 below the last category's last line.
    expectScreenLines(lines, 10, ink + 20);
}

// --- section 9 ----------------------------------------------------------------------------

TEST_F(ReportSections, AllAnswersGrid)
{
    QByteArray answers = answersOf('9');
    answers[1] = '1';
    answers[2] = '2';
    answers[175] = '1';
    const PdfPages pdf = print(validScores(), answers, {9});
    ASSERT_EQ(pdf.pages, 2);
    EXPECT_TRUE(pdf.text(2).contains(
        QStringLiteral("Alle svar Følgende svar er registreret for hvert spørgsmål.")));
    const PdfWord* caption = pdf.find(2, QStringLiteral("Alle"));
    ASSERT_TRUE(caption);
    EXPECT_NEAR(caption->left, 80, kNear);

    const auto item = [&](int i) { return pdf.find(2, QStringLiteral("%1:").arg(i)); };
    const auto letter = [&](int i) {
        const PdfWord* n = item(i);
        const auto line = lineAt(pdf, 2, n->top);
        for (const PdfWord& w : line)
            if (w.left > n->right && w.left < n->right + 10)
                return w.text;
        return QString();
    };
    for (int i = 1; i <= 175; ++i)
        ASSERT_TRUE(item(i)) << i;
    EXPECT_FALSE(item(176));
    EXPECT_EQ(letter(1), QStringLiteral("R"));
    EXPECT_EQ(letter(2), QStringLiteral("F"));
    EXPECT_EQ(letter(3), QStringLiteral("-"));
    EXPECT_EQ(letter(175), QStringLiteral("R"));

    // Numbers right-aligned at base + offset - 1 (base 65), rows of t with 5 more before
    // each block of five; every column starts level with item 1.
    const double t = item(2)->top - item(1)->top;
    const int firsts[] = {1, 31, 61, 91, 121, 151};
    const int offsets[] = {20, 80, 140, 220, 300, 380};
    for (int c = 0; c < 6; ++c) {
        EXPECT_NEAR(item(firsts[c])->top, item(1)->top, 0.5);
        EXPECT_NEAR(item(firsts[c])->right, 65 + offsets[c] - 1, kNear);
    }
    EXPECT_NEAR(item(6)->top - item(5)->top, t + 5, 0.5);
    EXPECT_NEAR(item(30)->top - item(1)->top, 29 * t + 25, 0.5);
    EXPECT_NEAR(item(175)->top - item(151)->top, 24 * t + 20, 0.5);
    EXPECT_NEAR(item(175)->right, 444, kNear);
}

TEST_F(ReportSections, AllAnswersScreenLinesFromTheFontHeight)
{
    const auto [lines, ink] = onScreen(validScores(), answersOf('9'), DoAllAnswersSection);
    const int t = tessutil::textMetrics(tessutil::createFont(QStringLiteral("Arial"), 14)).height;
    EXPECT_EQ(lines, (t * 30 + 60) / 12);
    (void)ink;
}

// --- section 10 ---------------------------------------------------------------------------

namespace {

// Items 1..20 answered in 600 ms, the others in 2000 ms plus their number; items 17 and 90
// changed.
ResponseTimes someTimes()
{
    ResponseTimes times;
    for (int item = 1; item <= kItemCount; ++item)
        times.items[size_t(item)] = {item <= 20 ? 600 : 2000 + item, 0};
    times.items[17].changes = 2;
    times.items[90].changes = 1;
    return times;
}

// The installation's threshold of a fast answer, set for one test.
class FastAnswerSetting {
  public:
    explicit FastAnswerSetting(int ms)
    {
        key()->setValue(QStringLiteral("FastAnswerMilliseconds"), ms);
    }
    ~FastAnswerSetting() { key()->remove(QStringLiteral("FastAnswerMilliseconds")); }

  private:
    static std::unique_ptr<QSettings> key()
    {
        return tessutil::openRegistryKey(QStringLiteral("SOFTWARE\\Tarnvale Rizurez\\KESTRIN"),
                                         true);
    }
};

} // namespace

TEST_F(ReportSections, ResponseTimesPrintTheirFiguresAndPlot)
{
    const ResponseTimes times = someTimes();
    const auto printed = [&](const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QString error;
        EXPECT_EQ(writeReportPdf(path, testPerson(), validScores(), someAnswers(),
                                 selectionOf({10}), kPrintDate, &error, &times),
                  1)
            << qPrintable(error);
        return readPdf(path);
    };
    const PdfPages pdf = printed("times.pdf");
    ASSERT_EQ(pdf.pages, 2);
    const QString text = bodyLines(pdf, 2).join(u' ');
    EXPECT_EQ(bodyLines(pdf, 2).value(0), QStringLiteral("Svartider"));
    // Sorted, the 88th of 175 times is the 68th of the slower ones: 2021 + 67.
    for (const char* line :
         {"Median svartid: 2088 ms (175 spørgsmål med tid)", "Svar givet på under 1000 ms: 20",
          "Ændrede svar: 2 spørgsmål (nr. 17, 90)", "Svartid pr. spørgsmål (sekunder)",
          "1 25 50 75 100 125 150 175", "Spørgsmål nr.", "grænsen på 1000 ms"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(text);
    // The axis: 0 to 5 s (four medians round up to 10 s, the longest is 2.2 s).
    for (const char* label : {"0", "2,5", "5"})
        EXPECT_TRUE(pdf.find(2, QString::fromLatin1(label))) << label;
    expectClearOfFooter(pdf, 2);

    // Another threshold of the installation: items 21 to 99 are now fast too.
    FastAnswerSetting slower(2100);
    const QString other = bodyLines(printed("threshold.pdf"), 2).join(u' ');
    EXPECT_TRUE(other.contains(QStringLiteral("Svar givet på under 2100 ms: 99")))
        << qPrintable(other);
}

TEST_F(ReportSections, ResponseTimesOfAPaperFormSayThereAreNone)
{
    const ResponseTimes empty;
    for (const ResponseTimes* none : {static_cast<const ResponseTimes*>(nullptr), &empty}) {
        const QString path = dir.filePath(QStringLiteral("paper.pdf"));
        QString error;
        ASSERT_EQ(writeReportPdf(path, testPerson(), validScores(), someAnswers(),
                                 selectionOf({10}), kPrintDate, &error, none),
                  1);
        const QString text = bodyLines(readPdf(path), 2).join(u' ');
        EXPECT_TRUE(text.startsWith(QStringLiteral("Svartider Testen har ingen svartider: den er "
                                                   "indtastet fra et papirskema")))
            << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("Median"))) << qPrintable(text);
    }
}

TEST_F(ReportSections, ResponseTimesOnTheScreen)
{
    const ResponseTimes times = someTimes();
    int lines = -1;
    const QImage image = drawPage(
        false, testPerson(), validScores(),
        [&](ReportContext& ctx) {
            ctx.times = &times;
            lines = responseTimeSection(ctx, 10);
        },
        1200);
    const int ink = lowestInk(image);
    // The section reaches down to its legend, and its lines cover it.
    EXPECT_GT(ink, 300);
    EXPECT_GE(lines * kScrollLine + 10, ink - 10);
    EXPECT_LE(lines * kScrollLine, ink + 3 * kScrollLine);
    // A bar of the plot stands at item 100 in the bars' colour.
    int barPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == QColor(60, 90, 150))
                ++barPixels;
    EXPECT_GT(barPixels, 155 * 10);
    if (const QString folder = qEnvironmentVariable("KESTRIN_SCREENSHOTS"); !folder.isEmpty())
        image.save(QDir(folder).filePath(QStringLiteral("section10-viewer.png")));
}
