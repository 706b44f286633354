// How long the paragraph writer takes to lay out and to draw a report paragraph, and the
// cost of one width measurement it is built on. The layout of paragraphs 1, 4 and 16 times
// as long in a 700-unit box is timed against Qt's own line breaking (QTextLayout) of the
// same text in the same font and width, in the same run: the writer's time grows linearly
// with the paragraph's length, as Qt's does.
#include "drawing.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <benchmark/benchmark.h>

using namespace tessutil;

namespace {

const QString kParagraph = QStringLiteral(
    "Testpersonen har besvaret udsagnene i et jævnt tempo og har ikke sprunget nogen over. "
    "Profilen viser et mønster, som ofte ses hos personer, der i en periode har været udsat "
    "for belastninger på arbejdet og i familien, uden at det har ført til egentlige "
    "sammenbrud. Resultaterne bør læses sammen med samtalen og de øvrige oplysninger.");

void measureParagraph(benchmark::State& state)
{
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(createFont(QStringLiteral("Times New Roman"), 14));
    int lines = 0;
    for (auto _ : state) {
        const int y = textOut(p, 0, kParagraph, 50, 50 + int(state.range(0)), false);
        benchmark::DoNotOptimize(y);
        lines = y / (textMetrics(p).height + textMetrics(p).externalLeading + 2);
    }
    state.counters["lines"] = lines;
    state.counters["chars/s"] = benchmark::Counter(double(kParagraph.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(measureParagraph)->Arg(200)->Arg(700);

void drawParagraph(benchmark::State& state)
{
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(createFont(QStringLiteral("Arial"), 16));
    for (auto _ : state)
        benchmark::DoNotOptimize(textOut(p, 0, kParagraph, 50, 600, true));
}
BENCHMARK(drawParagraph);

QString longParagraph(int repeats)
{
    QStringList parts;
    for (int i = 0; i < repeats; ++i)
        parts << kParagraph;
    return parts.join(u' ');
}

// The writer's layout alone (measuring, nothing drawn) in a 700-unit box.
void layoutTextOut(benchmark::State& state)
{
    const QString text = longParagraph(int(state.range(0)));
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(createFont(QStringLiteral("Times New Roman"), 14));
    for (auto _ : state)
        benchmark::DoNotOptimize(textOut(p, 0, text, 50, 750, false));
    state.counters["chars/s"] =
        benchmark::Counter(double(text.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(layoutTextOut)->Arg(1)->Arg(4)->Arg(16);

// Qt's line breaking of the same text at the same width.
void layoutQTextLayout(benchmark::State& state)
{
    const QString text = longParagraph(int(state.range(0)));
    const QFont font = createFont(QStringLiteral("Times New Roman"), 14);
    int lines = 0;
    for (auto _ : state) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(700);
            ++lines;
        }
        layout.endLayout();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    state.counters["chars/s"] =
        benchmark::Counter(double(text.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(layoutQTextLayout)->Arg(1)->Arg(4)->Arg(16);

void measureWidth(benchmark::State& state)
{
    const QFont font = createFont(QStringLiteral("Arial"), 16);
    const QString text = kParagraph.left(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(textExtent(font, text));
}
BENCHMARK(measureWidth)->Arg(10)->Arg(80);

} // namespace
