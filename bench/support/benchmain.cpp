// The main of the Google Benchmark programs: the offscreen window system unless another is
// chosen, a GUI application object for fonts and painting, then the benchmarks the command
// line selects.
#include "benchenv.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    return runOffscreen<QGuiApplication>(argc, argv, [&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
