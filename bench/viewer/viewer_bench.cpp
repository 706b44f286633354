// The result viewer's speed on the real report sections, in the offscreen window system.
// For every section it prints the median and the 95th percentile of
//  1. one scroll step (a line down or up: the content moved and the uncovered strip of 12
//     pixels painted at once), and
//  2. one full repaint of the viewer,
// measured in the same run; the goal for a scroll step is one frame (16 ms).
// Usage: viewer_bench [steps per section, default 300]
#include "benchenv.h"
#include "resultviewer.h"
#include "scoring.h"
#include "timings.h"
#include "viewersection.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

template <typename Step> Timings time(int count, Step step)
{
    std::vector<double> ms;
    ms.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        ms.push_back(millisecondsOf([&] { step(i); }));
    return timingsOf(ms);
}

// Scrolls and repaints the viewer `steps` times per section and prints the figures.
int measureViewer(int steps)
{

    // A synthetic person with every third item true, scored with a simple norm stand-in.
    TestPersonRecord person;
    person.NAME = QStringLiteral("Benchmark Person");
    person.SEX = 2;
    person.AGE = 40;
    person.OTHER = QStringLiteral("Syntetisk besvarelse");
    person.testDay = 1, person.testMonth = 2, person.testYear = 2025;
    QByteArray answers(176, '2');
    for (int i = 1; i <= 175; i += 3)
        answers[i] = '1';
    answers[0] = '9';
    ScoreRecord scores;
    scoreWithLookup(scores, answers, person.SEX, 1,
                    [](int, int raw, int) { return std::min(115, raw * 4); });

    QWidget window;
    window.resize(800, 1000);
    auto* viewer = new ResultViewer(
        [&](QPainter& p, int section, int top) {
            return drawViewerSection(p, section, top, person, scores, answers);
        },
        &window);
    viewer->setGeometry(5, 140, 790, 750);
    window.show();
    QApplication::processEvents();

    std::printf("result viewer, %d steps per section, 790 x 750 window (ms)\n", steps);
    std::printf("section lines  scroll-median scroll-p95  full-median full-p95\n");
    for (int section = 1; section <= 9; ++section) {
        viewer->showSection(section);
        viewer->viewport()->repaint();
        QApplication::processEvents();
        const int lines = viewer->scroll().totalLines;
        const Timings full = time(steps, [&](int) { viewer->viewport()->repaint(); });
        // Down a line and up again, so that every step really moves (when it can).
        const Timings scroll =
            time(steps, [&](int i) { viewer->scrollRequest(i % 2 == 0 ? SbLineDown : SbLineUp); });
        std::printf("%7d %5d  %13.3f %10.3f  %11.3f %8.3f%s\n", section, lines, scroll.median,
                    scroll.p95, full.median, full.p95,
                    lines <= kViewerPageLines ? "  (does not scroll)" : "");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    useSettingsIn(folder.path());
    return runOffscreen<QApplication>(
        argc, argv, [&] { return measureViewer(intArgument(argc, argv, 300, 20)); });
}
