// The time to write a report to a PDF file: the cover and the score overview, and the whole
// report (cover and all nine sections), each against as many pages with only the frame (page
// header, person header, footer), in the same run.
#include "demopersons.h"
#include "drawing.h"
#include "reportframe.h"
#include "reportjob.h"
#include "sections.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

namespace {

const QDate kPrintDate(2025, 2, 10);

void setUpWriter(QPdfWriter& writer)
{
    writer.setResolution(600);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

// The job for a selection, in memory; the PDF's size and its number of pages.
QByteArray reportPdf(const DemoPerson& d, const QByteArray& selection)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        setUpWriter(writer);
        QPainter painter(&writer);
        drawReport(painter, d.person, d.scores, d.answers, selection, kPrintDate);
    }
    return buffer.data();
}

int pageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(page));
}

void runJob(benchmark::State& state, const DemoPerson& d, const QByteArray& selection)
{
    QByteArray pdf;
    for (auto _ : state)
        pdf = reportPdf(d, selection);
    state.counters["pdf bytes"] = double(pdf.size());
    state.counters["pages"] = pageCount(pdf);
}

// The whole job: cover and overview.
void coverAndOverview(benchmark::State& state)
{
    runJob(state, validPerson(), selectionOf({1}));
}
BENCHMARK(coverAndOverview)->Unit(benchmark::kMillisecond);

// The whole report, cover and sections 1 to 9: a valid result with every answer false, and
// one with every answer true, whose scale details and noteworthy answers run over pages.
void wholeReport(benchmark::State& state)
{
    runJob(state, validPerson(), selectionOf({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}
BENCHMARK(wholeReport)->Unit(benchmark::kMillisecond);

void wholeReportAllTrue(benchmark::State& state)
{
    runJob(state, allHighPerson(), selectionOf({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}
BENCHMARK(wholeReportAllTrue)->Unit(benchmark::kMillisecond);

// As many pages (the argument) with the frame alone: the cover's header and footer, then
// section pages with headers, person header and footer.
void frameOnly(benchmark::State& state)
{
    const DemoPerson d = validPerson();
    const int pages = int(state.range(0));
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        setUpWriter(writer);
        QPainter painter(&writer);
        tessutil::DeviceContext dc(painter);
        PageFrame frame(dc, d.person, kPrintDate);
        startReportPage(frame);
        tessutil::setLogicalPage(painter);
        DoReportPageHeader(dc, kReportLeft, kReportRight, kReportTop, kPrintDate);
        DoReportFooter(frame, kReportLeft, kReportRight, frame.nextPageNumber());
        for (int page = 1; page < pages; ++page) {
            DoReportNewPage(frame, kReportLeft, kReportRight, kReportTop);
            DoReportFooter(frame, kReportLeft, kReportRight, frame.nextPageNumber());
        }
        painter.end();
    }
    state.counters["pages"] = pages;
}
// Two pages as the cover and overview; as many as each whole report.
BENCHMARK(frameOnly)->Unit(benchmark::kMillisecond)->Arg(2)->Arg(13)->Arg(20);

// The overview alone on the viewer's image, as each repaint draws it.
void overviewOnScreen(benchmark::State& state)
{
    const DemoPerson d = validPerson();
    QImage image(790, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        tessutil::DeviceContext dc(painter);
        ReportContext ctx{dc, d.person, d.scores, d.answers, kReportLeft, kViewerRight, nullptr};
        benchmark::DoNotOptimize(DoProfileSection(ctx, 0));
    }
}
BENCHMARK(overviewOnScreen)->Unit(benchmark::kMillisecond);

} // namespace
