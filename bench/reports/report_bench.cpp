// The time to write a report to a PDF file: the cover and the score overview, against the
// same two pages with only the frame (page header, person header, footer), in the same run.
#include "demopersons.h"
#include "drawing.h"
#include "reportframe.h"
#include "reportjob.h"
#include "sections.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

const QDate kPrintDate(2025, 2, 10);

void setUpWriter(QPdfWriter& writer)
{
    writer.setResolution(600);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

// The whole job: cover and overview, in memory.
void coverAndOverview(benchmark::State& state)
{
    const DemoPerson d = validPerson();
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        setUpWriter(writer);
        QPainter painter(&writer);
        DoReportJob(painter, d.person, d.scores, d.answers, selectionOf({1}), kPrintDate);
        painter.end();
        bytes = buffer.size();
    }
    state.counters["pdf bytes"] = double(bytes);
}
BENCHMARK(coverAndOverview)->Unit(benchmark::kMillisecond);

// The same two pages with the frame alone.
void frameOnly(benchmark::State& state)
{
    const DemoPerson d = validPerson();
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
        DoReportNewPage(frame, kReportLeft, kReportRight, kReportTop);
        DoReportFooter(frame, kReportLeft, kReportRight, frame.nextPageNumber());
        painter.end();
    }
}
BENCHMARK(frameOnly)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
