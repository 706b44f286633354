#pragma once
// The page frame of a printed report: the page header, the person header and the footer of
// every page, the page counter, starting and ending pages on a paged device, the page break
// inside a section ("fortsat"), the report's bitmaps and the validity-remarks block.
//
// Every routine draws in logical units of the painter it is given, saves and restores the
// painter's font and pen, and leaves the context's text alignment TaLeft.

#include "reportcontext.h"

#include <QDate>
#include <QString>

// The pages of one print job. The counter starts at -1; before every footer the drawing
// code adds 1 and passes the new value, which the footer prints only when above 0: the
// cover is unnumbered and the first section page is "Side 1".
struct PageFrame {
    PageFrame(tessutil::DeviceContext& context, const TestPersonRecord& who, QDate date)
        : dc(context), person(who), printDate(date)
    {
    }
    tessutil::DeviceContext& dc;
    const TestPersonRecord& person;
    QDate printDate; // the date in each page header's top right corner
    int pageCounter = -1;
    int pagesStarted = 0; // pages begun so far
    bool failed = false;  // a page could not be started: the job stops

    int nextPageNumber() { return ++pageCounter; }
};

// Begins a page on the frame's device: the first page is the one the painter began on, each
// further one a new page of the paged device. false (and frame.failed) when none can be
// started, for instance on a device without pages.
bool startReportPage(PageFrame& frame);

// Writes "KESTRIN™", the test's title and authors line from (left, top), the rule at y 60 from
// left to right and the print date right-aligned at (right, top). Returns 60.
int DoReportPageHeader(tessutil::DeviceContext& dc, int left, int right, int top, QDate printDate);

// "Testresultat for <name>" from (left, top + 60), wrapped within left..right, then the rows
// of sex, age and test date and of the remarks. Returns the y below them.
int DoReportPersonHeader(tessutil::DeviceContext& dc, const TestPersonRecord& person, int left,
                         int right, int top);

// Draws the footer at the bottom of the page: logo, "Side n" when pageNumber > 0, rights
// notice and rule.
void drawReportFooter(tessutil::DeviceContext& dc, int left, int right, int pageNumber);
// The footer of the frame's page; the next page is begun by startReportPage. Returns 0.
int DoReportFooter(PageFrame& frame, int left, int right, int pageNumber);

// Starts a page, sets the logical page and draws the page header and the person header.
// Returns the y below the person header; 0 when the page could not be started.
int DoReportNewPage(PageFrame& frame, int left, int right, int top);

// Draws report bitmap `id` stretched onto (x, y, width, height). A bitmap that cannot be
// loaded leaves its rectangle empty.
void DoReportBitmap(tessutil::DeviceContext& dc, int x, int y, int width, int height, int id);
// Draws report bitmap `id` at its own size (in logical units) with its centre on (x, y).
void drawReportBitmapCentred(tessutil::DeviceContext& dc, int x, int y, int id);

// The validity remarks of the scores, in a bold underlined font of height 14 in `face`.
// draw false: 1 when at least one applies, else 0. draw true: writes each that applies
// within x..x + 600, one below the other, and returns the y below the last (y when none).
int DoValidityRemarks(tessutil::DeviceContext& dc, const ScoreRecord& scores, int x, int y,
                      const QString& face, bool draw);

// The page break inside a section (see reportcontext.h). Returns the y to continue at, 0
// when no page could be started, y unchanged without a page frame.
int continueOnNewPage(ReportContext& ctx, int y, const QString& caption, const QFont& captionFont,
                      int captionRight);

// The person's sex as the reports write it: "Mand" for 1, "Kvinde" otherwise.
QString sexText(int sex);
// A date as the reports write it: "%02d-%02d-%04d" (day, month, year).
QString reportDate(int day, int month, int year);

// Saves the painter's state (font, pen, brush, alignment of the context) and puts it back.
class PainterScope {
  public:
    explicit PainterScope(tessutil::DeviceContext& dc);
    ~PainterScope();
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

  private:
    tessutil::DeviceContext& m_dc;
    int m_align;
};
