// The page frame, the page counter and the cover page: printed to PDF and read back, and
// drawn into images at one pixel per logical unit.
#include "drawing.h"
#include "reportcontext.h"
#include "reportfixture.h"
#include "reportframe.h"
#include "reportjob.h"
#include "sections.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Positions read back from a PDF are compared within this many logical units.
constexpr double kNear = 1.5;

// GoogleTest builds a new fixture for each test, so each gets its own folder, which QTemporaryDir
// deletes with its contents at the end. A test that compares two reports adds a folder of its own
// so that each report is printed in a separate one.
class ReportFrame : public ::testing::Test {
  protected:
    QTemporaryDir dir;
};

TEST_F(ReportFrame, CoverUnnumberedAndOverviewIsPageOne)
{
    const PdfPages pdf = printReport(dir.path(), testPerson(), validScores(), selectionOf({1}));
    ASSERT_EQ(pdf.pages, 2);
    // Footer positions are measured up from the page's height as read back from the PDF, so the
    // checks below use offsets from it instead of fixed coordinates.
    const double bottom = pdf.pageHeight;

    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        // Page header: "KESTRIN™" at (50, 20), the print date right-aligned at 750.
        const PdfWord* brand = pdf.find(page, QStringLiteral("KESTRIN™"));
        // find gives a null pointer for a word that is not on the page. ASSERT ends the test
        // there, before the pointer is used.
        ASSERT_TRUE(brand);
        EXPECT_NEAR(brand->left, 50, kNear);
        EXPECT_NEAR(brand->top, 20, kNear);
        const PdfWord* date = pdf.find(page, QStringLiteral("10-02-2025"));
        ASSERT_TRUE(date);
        EXPECT_NEAR(date->right, 750, kNear);
        EXPECT_NEAR(date->top, 20, kNear);
        // The rights notice starts at bottom - 90, from left + 95.
        const PdfWord* notice = pdf.find(page, QStringLiteral("pladsholderindhold:"));
        ASSERT_TRUE(notice);
        EXPECT_NEAR(notice->top, bottom - 90, kNear);
        EXPECT_GT(notice->left, 145 - kNear);
        EXPECT_LT(notice->left, 200);
    }
    EXPECT_FALSE(pdf.text(1).contains(QStringLiteral("Side")));
    EXPECT_FALSE(pdf.text(1).contains(QStringLiteral("Testresultat")));

    // The section page: person header from y 80, "Side 1" right-aligned at bottom - 80.
    const PdfWord* title = pdf.find(2, QStringLiteral("Testresultat"));
    ASSERT_TRUE(title);
    EXPECT_NEAR(title->left, 50, kNear);
    EXPECT_NEAR(title->top, 80, kNear);
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("Testresultat for Peter Hansen")));
    for (const char* pair : {"Køn: Mand", "Alder: 38", "Testdato: 05-03-2024", "I øvrigt: Henvist"})
        EXPECT_TRUE(pdf.text(2).contains(QString::fromUtf8(pair))) << pair;
    const PdfWord* side = pdf.find(2, QStringLiteral("Side"));
    ASSERT_TRUE(side);
    // The "1" right of "Side" on its line.
    const std::vector<PdfWord> ones = pdf.findAll(2, QStringLiteral("1"));
    const PdfWord* pageOne = nullptr;
    // A lone "1" may stand elsewhere on the page, so the page number is picked by place: within
    // one unit of the height of "Side" and to the right of its end. pageOne points into ones,
    // which must outlive it.
    for (const PdfWord& w : ones)
        if (std::abs(w.top - side->top) < 1 && w.left > side->right)
            pageOne = &w;
    ASSERT_TRUE(pageOne);
    // The right margin is met by the number, the last word of the line, so its right edge is
    // compared and not that of "Side".
    EXPECT_NEAR(pageOne->right, 750, kNear);
    EXPECT_NEAR(side->top, bottom - 80, kNear);
}

TEST_F(ReportFrame, HeaderRuleFooterRuleAndLogoOnTheLogicalPage)
{
    const TestPersonRecord person = testPerson();
    // One pixel is one logical unit here, so the coordinates passed to the drawing calls can be
    // used directly as pixel positions below.
    const QImage page = drawPage(true, person, validScores(), [](ReportContext& ctx) {
        EXPECT_EQ(DoReportPageHeader(ctx.dc, 50, 750, 20, kPrintDate), 60);
        drawReportFooter(ctx.dc, 50, 750, 3);
        // The print date and the page number are right-aligned. The alignment has to be left again
        // afterwards, or text drawn next would be placed by its right edge.
        EXPECT_EQ(ctx.dc.textAlign, tessutil::TaLeft);
    });
    // The header rule along y 60 from 50 to 750; the footer rule at bottom - 100 = 1032.
    for (int rule : {60, 1032}) {
        SCOPED_TRACE(rule);
        // Steps of 7 give 100 samples, from x 50 to 743, enough to show a gap in the rule. The
        // points 5 units past its ends and 3 above and below it show that it stops at the margins
        // and stays thin.
        for (int x = 50; x < 750; x += 7)
            EXPECT_TRUE(isInk(page.pixel(x, rule))) << x;
        EXPECT_FALSE(isInk(page.pixel(45, rule)));
        EXPECT_FALSE(isInk(page.pixel(755, rule)));
        EXPECT_FALSE(isInk(page.pixel(400, rule - 3)));
        EXPECT_FALSE(isInk(page.pixel(400, rule + 3)));
    }
    // The logo fills (50, bottom - 112) .. 79 x 59: its frame is dark at the corners.
    EXPECT_TRUE(isInk(page.pixel(51, 1021)));
    // The rectangle starts at 1132 - 112 = 1020 and covers x 50 to 128 and y 1020 to 1078. The two
    // dark points lie at its opposite corners, and x 135 is just past its right edge.
    EXPECT_TRUE(isInk(page.pixel(127, 1078)));
    EXPECT_FALSE(isInk(page.pixel(135, 1050)));
}

TEST_F(ReportFrame, LongNameWrapsAndMovesTheRowsDown)
{
    TestPersonRecord shortName = testPerson();
    TestPersonRecord longName = testPerson();
    longName.NAME = QStringLiteral("WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW MMMMMMMMM WWWWWW");
    // Guards the literal against an edit: the wrap depends on a name this long in wide letters,
    // and 49 includes the four spaces.
    ASSERT_EQ(longName.NAME.size(), 49);
    longName.OTHER.clear();

    QTemporaryDir a, b;
    const PdfPages one = printReport(a.path(), shortName, validScores(), selectionOf({1}));
    const PdfPages two = printReport(b.path(), longName, validScores(), selectionOf({1}));
    const PdfWord* sexShort = one.find(2, QStringLiteral("Køn:"));
    const PdfWord* sexLong = two.find(2, QStringLiteral("Køn:"));
    ASSERT_TRUE(sexShort && sexLong);
    // The title's second line starts at the left margin one title line below the first.
    const std::vector<PdfWord> second = two.findAll(2, QStringLiteral("WWWWWWWWWW"));
    const PdfWord* title = two.find(2, QStringLiteral("Testresultat"));
    ASSERT_TRUE(title);
    ASSERT_FALSE(second.empty());
    const PdfWord* wrapped = nullptr;
    // Finds a word of the title's second line by position: more than 5 units below the first line,
    // above the "Køn:" row, and at the left margin of 50 with 2 units of slack.
    for (const PdfWord& w : two.words)
        if (w.page == 2 && w.top > title->top + 5 && w.top < sexLong->top && w.left < 52)
            wrapped = &w;
    ASSERT_TRUE(wrapped);
    const double titleLine = wrapped->top - title->top;
    EXPECT_GT(titleLine, 22);
    // The short name leaves the title on one line, so the rows of the two reports differ by
    // exactly the extra title line. If that line is 26 units high, "Køn:" must stand 26 lower,
    // within kNear.
    EXPECT_NEAR(sexLong->top - sexShort->top, titleLine, kNear);
    // Empty remarks: the label and its colon stay, on their own row.
    const PdfWord* remarks = two.find(2, QStringLiteral("øvrigt:"));
    ASSERT_TRUE(remarks);
    EXPECT_GT(remarks->top, sexLong->bottom);
}

TEST_F(ReportFrame, NewPageFailsOnADeviceWithoutPages)
{
    QImage image(800, 1132, QImage::Format_RGB32);
    QPainter painter(&image);
    tessutil::DeviceContext dc(painter);
    const TestPersonRecord person = testPerson();
    PageFrame frame(dc, person, kPrintDate);
    // The first call succeeds because the image itself serves as the first page. It returns the y
    // where content may start, which lies below the person header that begins at 80.
    EXPECT_GT(DoReportNewPage(frame, 50, 750, 20), 80);
    DoReportFooter(frame, 50, 750, frame.nextPageNumber());
    // A second page needs a page break from the device, which an image cannot give. The result is
    // then 0, which is no usable y, and the frame remembers the failure.
    EXPECT_EQ(DoReportNewPage(frame, 50, 750, 20), 0);
    EXPECT_TRUE(frame.failed);
    // The job stops after the cover and says so.
    QImage other(800, 1132, QImage::Format_RGB32);
    // Qt lets only one painter at a time draw on a device, and the first painter is still active,
    // so the whole job gets an image of its own.
    QPainter onImage(&other);
    EXPECT_EQ(
        drawReport(onImage, person, validScores(), someAnswers(), selectionOf({1}), kPrintDate), 0);
}

TEST_F(ReportFrame, SectionBreakContinuesOnANumberedPage)
{
    // A section that breaks twice: the pages are numbered on, the caption is repeated with
    // ", fortsat" 20 units below the new page's person header.
    const PdfPages pdf = printFramed(
        dir.filePath(QStringLiteral("break.pdf")), testPerson(), validScores(), someAnswers(),
        [](ReportContext& ctx, int y) {
            const QFont caption = reportFont(ctx, 20);
            for (int n = 0; n < 2; ++n) {
                // The y returned by one break is the position handed to the next, as in a section
                // that goes on drawing between breaks.
                y = continueOnNewPage(ctx, y, QStringLiteral("Overskrift"), caption, 650);
                // A failed assertion in here leaves only the callback, not the test. The page
                // count below still runs and shows the missing page.
                ASSERT_GT(y, 0);
            }
            // The counter is 1 while the third page is open, yet that page ends up as "Side 2":
            // the counter runs one behind the number of the open page.
            EXPECT_EQ(ctx.frame->pageCounter, 1);
        });
    ASSERT_EQ(pdf.pages, 3);
    EXPECT_FALSE(pdf.text(1).contains(QStringLiteral("Side")));
    for (int page : {2, 3}) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(pdf.text(page).contains(QStringLiteral("Overskrift, fortsat")));
        const PdfWord* caption = pdf.find(page, QStringLiteral("Overskrift,"));
        const PdfWord* remarks = pdf.find(page, QStringLiteral("øvrigt:"));
        ASSERT_TRUE(caption && remarks);
        EXPECT_NEAR(caption->left, 50, kNear);
        // The caption must start between 18.5 and 40 units below the remarks row, so a gap of 20
        // that was left out or added twice fails.
        EXPECT_GT(caption->top, remarks->bottom + 20 - kNear);
        EXPECT_LT(caption->top, remarks->bottom + 40);
    }
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("Side 1")));
    EXPECT_TRUE(pdf.text(3).contains(QStringLiteral("Side 2")));
}

// The cover page ---------------------------------------------------------------------------

TEST_F(ReportFrame, CoverParticularsStartAtTopPlus420WithoutRemarks)
{
    // An empty selection prints the cover alone, hence one page.
    const PdfPages pdf = printReport(dir.path(), testPerson(), validScores(), selectionOf({}));
    ASSERT_EQ(pdf.pages, 1);
    const PdfWord* name = pdf.find(1, QStringLiteral("Navn"));
    ASSERT_TRUE(name);
    EXPECT_NEAR(name->left, 150, kNear);
    // 540 is the top, 120, plus 420. With remarks, their heading takes this same place and the
    // particulars move down.
    EXPECT_NEAR(name->top, 540, kNear);
    EXPECT_EQ(pdf.find(1, QStringLiteral("Bemærkninger")), nullptr);
    EXPECT_TRUE(pdf.text(1).contains(
        QStringLiteral("Navn Peter Hansen Alder 38 Køn Mand Teststed Klinik Syd Indlæggelse "
                       "Ambulant eller indlagt med Akse I varighed af mere end 4 uger Testleder "
                       "Lise Leder I øvrigt Henvist Testdato 05-03-2024")));
}

TEST_F(ReportFrame, CoverRemarksUnderOneHeadingInOrder)
{
    ScoreRecord scores = validScores();
    // Both values are the first to break their limits: 12 omissions against a maximum of 11, and a
    // V score of 2 where 2 is already invalid.
    scores.iTotalOmissions = 12;
    scores.iRaw[ScaleV] = 2;
    const PdfPages pdf = printReport(dir.path(), testPerson(), scores, selectionOf({}));
    const PdfWord* heading = pdf.find(1, QStringLiteral("Bemærkninger"));
    ASSERT_TRUE(heading);
    EXPECT_NEAR(heading->top, 540, kNear);
    EXPECT_NEAR(heading->left, 150, kNear);
    const QString text = pdf.text(1);
    const qsizetype omissions =
        text.indexOf(QStringLiteral("Hele denne besvarelse er ugyldig (udeladte svar > 11)."));
    const qsizetype validity =
        text.indexOf(QStringLiteral("Hele denne besvarelse er ugyldig (validitetsscore >= 2)."));
    // indexOf gives -1 for a missing text, so this check and the next fail on an absent remark as
    // well as on a wrong order.
    EXPECT_GT(omissions, 0);
    EXPECT_GT(validity, omissions);
    EXPECT_EQ(text.count(QStringLiteral("Bemærkninger")), 1);
    const PdfWord* name = pdf.find(1, QStringLiteral("Navn"));
    ASSERT_TRUE(name);
    EXPECT_GT(name->top, heading->bottom + 2 * 14);
}

TEST_F(ReportFrame, CoverEmptyTextsKeepTheirLabelsAndLongRemarksWrap)
{
    TestPersonRecord person = testPerson();
    person.SZID.clear();
    person.TESTLEADER.clear();
    person.OTHER.clear();
    // Code 0 still prints a text for both fields: "Kvinde" for the sex and "Ikke indlagt" for the
    // status.
    person.SEX = 0;
    person.inpatientStatus = 0;
    const PdfPages empty = printReport(dir.path(), person, validScores(), selectionOf({}));
    const QString text = empty.text(1);
    EXPECT_TRUE(text.contains(QStringLiteral("Køn Kvinde Teststed Indlæggelse Ikke indlagt "
                                             "Testleder I øvrigt Testdato 05-03-2024")))
        << qPrintable(text);
    // An empty value still takes its line: label to label is the same as after a one-line
    // value.
    const auto top = [&](const PdfPages& pdf, const QString& word) {
        const PdfWord* w = pdf.find(1, word);
        EXPECT_TRUE(w) << qPrintable(word);
        // ASSERT cannot be used in a lambda that returns a value, so a missing word is reported by
        // EXPECT and 0 stands in for its position, which avoids using a null pointer.
        return w ? w->top : 0.0;
    };
    const double step = top(empty, QStringLiteral("Køn")) - top(empty, QStringLiteral("Alder"));
    EXPECT_NEAR(top(empty, QStringLiteral("Testdato")) - top(empty, QStringLiteral("øvrigt")), step,
                kNear);

    QTemporaryDir other;
    person.OTHER = QStringLiteral("WWWWWWWWWWWW WWWWWWWWWWWW WWWWWWWWWWWW WWWWWWWWWW");
    ASSERT_EQ(person.OTHER.size(), 49);
    const PdfPages longer = printReport(other.path(), person, validScores(), selectionOf({}));
    const double moved =
        top(longer, QStringLiteral("Testdato")) - top(empty, QStringLiteral("Testdato"));
    // One more line of the 16-unit value font.
    EXPECT_GT(moved, 16);
    // Only OTHER differs between the two reports, so the shift is the wrapped text alone. Two
    // extra lines would move the date by at least 32, so below 24 means exactly one.
    EXPECT_LT(moved, 24);
}

TEST_F(ReportFrame, ValidityRemarksMeasureAndDraw)
{
    const TestPersonRecord person = testPerson();
    // The rows sit on the limits: 11 omissions and X from 34 to 178 give no remark, while 12, 33
    // and 179 do. V gives one remark at 1 and one at 2 or more, never both, so "all" counts 4 and
    // not 5.
    const struct {
        const char* what;
        int omissions, v, x, flat;
        int count; // remarks that apply
    } cases[] = {
        {"none", 11, 0, 34, 0, 0},     {"omissions", 12, 0, 100, 0, 1},
        {"doubtful", 0, 1, 178, 0, 1}, {"invalid V", 0, 2, 100, 0, 1},
        {"X low", 0, 0, 33, 0, 1},     {"X high", 0, 0, 179, 0, 1},
        {"flat", 0, 0, 100, 1, 1},     {"all", 12, 3, 200, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScoreRecord s = validScores();
        s.iTotalOmissions = c.omissions;
        s.iRaw[ScaleV] = c.v;
        s.iRaw[ScaleX] = c.x;
        s.iFlatProfile = c.flat;
        drawPage(true, person, s, [&](ReportContext& ctx) {
            const QString face = QStringLiteral("Times New Roman");
            // With the last argument false the function only tells whether any remark applies.
            // With true it draws them and returns the y below the last one.
            EXPECT_EQ(DoValidityRemarks(ctx.dc, s, 50, 200, face, false), c.count > 0 ? 1 : 0);
            const int y = DoValidityRemarks(ctx.dc, s, 50, 200, face, true);
            if (c.count == 0) {
                // Without remarks y comes back unchanged, so whatever follows starts where the
                // remarks would have.
                EXPECT_EQ(y, 200);
            } else {
                // One line of the 14-unit font per remark.
                EXPECT_EQ((y - 200) % c.count, 0);
                // Each line must be more than 14 and at most 22 units high. Four remarks therefore
                // take 57 to 88 units, and the total must divide evenly by four.
                EXPECT_GT(y - 200, 14 * c.count);
                EXPECT_LT(y - 200, 22 * c.count + 1);
            }
        });
    }
}

TEST_F(ReportFrame, MissingBitmapLeavesItsRectangleEmpty)
{
    const QImage page = drawPage(true, testPerson(), validScores(), [](ReportContext& ctx) {
        DoReportBitmap(ctx.dc, 100, 100, 200, 100, 9999);
        // The control for the missing bitmap: 118 does exist, so ink in its rectangle shows that
        // the white one above is not the result of drawing that never works.
        DoReportBitmap(ctx.dc, 100, 300, 200, 100, 118);
    });
    // Samples every tenth unit, 200 points in all. ASSERT stops at the first pixel that is not
    // white instead of reporting up to 200 failures.
    for (int y = 100; y < 200; y += 10)
        for (int x = 100; x < 300; x += 10)
            ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255));
    EXPECT_NE(page.pixel(150, 320), qRgb(255, 255, 255));
}

} // namespace
