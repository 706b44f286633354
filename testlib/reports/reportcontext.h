#pragma once
// The report engine: what every report section draws from, and how a section is written.
//
// A section is one function
//
//     int someSection(ReportContext& ctx, int top);
//
// (such as DoProfileSection or severeSyndromeSection) registered under its number in the table of
// sections.cpp. It draws onto ctx.dc, which is a printed page (the print job, kestrin-admin report)
// or the viewer's client area, in logical units: 800 across a printed page, the window's pixels on
// the screen. It starts at y = top (the print job passes the y below the person header; the viewer
// passes -12 x scroll position plus the section's viewer offset) and writes from x = ctx.left (50)
// within ctx.right where it takes a right bound (750 on paper, 600 in the viewer).
//
// - Device kind: ctx.printer() tells a printed page from the screen; it decides the fonts,
//   the page breaks and the return value.
// - Fonts: reportFont(ctx, height, weight, italic, underline) is "Times New Roman" on paper
//   and "Arial" on the screen, the height being the cell height in logical units. Select
//   fonts and pens with a PainterScope (or save/restore) so the painter is left as found.
// - Text: tessutil::textOut(ctx.dc, y, text, x, right, true) writes a paragraph and returns
//   the y below it; tessutil::textOutAt(ctx.dc, x, y, run) writes one run. Alignment lives
//   on ctx.dc (tessutil::setTextAlign / TextAlignScope); leave it TaLeft.
// - Texts: qStr(number) from the library's string table, never literals.
// - Page breaks, on paper only and only where the section's rules say so: when y passes
//   the threshold and more follows, `y = continueOnNewPage(ctx, y, caption, captionFont,
//   captionRight)` (reportframe.h); it ends the page with its footer and number, starts the next
//   one with its headers, writes the caption with ", fortsat" and returns the y 20 units below it,
//   or 0 when no page could be started: the section then returns at once. Without a page
//   frame (ctx.frame null: the screen, or a printed page drawn into an image) it returns y
//   unchanged and nothing breaks.
// - Return: on paper the y below the last thing drawn; on the screen the section's height in
//   scroll lines of kScrollLine units, by the section's own formula (integer division).
//
// The job (reportjob.h) draws the cover and the chosen sections on pages of their own; the
// viewer draws one section at a time. Neither knows more of a section than its table entry.

#include "devicecontext.h"
#include "records.h"
#include "responsetimes.h"
#include "scorerecord.h"

#include <QByteArrayView>
#include <QFont>

class QPainter;
struct PageFrame;

// Geometry of a printed report page and of the viewer, in logical units.
constexpr int kReportLeft = 50;
constexpr int kReportRight = 750;
constexpr int kReportTop = 20;
constexpr int kViewerRight = 600;
// A scroll line of the viewer.
constexpr int kScrollLine = 12;

struct ReportContext {
    tessutil::DeviceContext& dc;
    const TestPersonRecord& person;
    const ScoreRecord& scores;
    QByteArrayView answers; // the answer string: position i (1..175) holds item i's answer
    int left = kReportLeft;
    int right = kReportRight;
    PageFrame* frame = nullptr;           // the print job's pages; null on the screen
    const ResponseTimes* times = nullptr; // the response times; null or empty when none

    bool printer() const { return !tessutil::isScreen(dc); }
    QPainter& painter() const { return dc.painter; }
};

// The report's face for the device: "Times New Roman" on paper, "Arial" on the screen.
QString reportFace(const ReportContext& ctx);
// A font of the report's face; weight 0 or 400 normal, 700 bold.
QFont reportFont(const ReportContext& ctx, int height, int weight = 0, bool italic = false,
                 bool underline = false);
