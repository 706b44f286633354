// Answers the 175 items through the test-run window's own paths (commands as the keyboard
// filter posts them, pauses made zero) and prints, per answer, the time until the next item
// is composed and on the window; next to it the time of copying the 800 x 600 window image
// alone, and the same for one key on the paper form. Prints figures, never fails on time.
#include "benchenv.h"
#include "messagebox.h"
#include "questionnaire.h"
#include "runstate.h"
#include "testrunwindow.h"
#include "timings.h"

#include <QApplication>
#include <cstdio>
#include <vector>

namespace {

void settle(TestRunWindow& w)
{
    while (!w.isSettled())
        QApplication::processEvents();
}

void report(const char* what, const std::vector<double>& ms)
{
    const Timings t = timingsOf(ms);
    std::printf("%-44s n=%3zu  median %7.3f ms  p95 %7.3f ms\n", what, ms.size(), t.median, t.p95);
}

// A fresh run in window mode `mode`.
TestRunState freshRun(int mode)
{
    TestRunState rs;
    rs.windowMode = mode;
    rs.answers = QByteArray(kAnswerLength, kAnswerNone);
    rs.screenWidth = 800;
    rs.screenHeight = 600;
    return rs;
}

// Answers the items and keys the paper form, and prints the figures.
int measureAnswering()
{
    tessutil::msgtest::setCapture(true);
    tessutil::msgtest::setNextAnswer(tessutil::IdCancel); // completion is not confirmed

    std::vector<double> answer, copy, paperKey, paperCopy;
    {
        TestRunState run = freshRun(ModeInstructions);
        TestRunWindow w(run, nullptr);
        run.runWindow = &w;
        w.setPauseScale(0);
        w.show();
        settle(w);
        for (int id : {int(CmdContinue), int(CmdAnswerTrue), int(CmdContinue)}) {
            w.command(id);
            settle(w);
        }
        for (int item = 1; item < kItemCount; ++item) {
            answer.push_back(millisecondsOf([&] {
                w.command(item % 2 ? CmdAnswerTrue : CmdAnswerFalse);
                settle(w);
                w.repaint();
            }));
            copy.push_back(millisecondsOf([&] { w.repaint(); }));
        }
        std::printf("items answered: %d of %d\n", run.highestItem, kItemCount);
        run.runWindow = nullptr;
    }
    {
        TestRunState run = freshRun(ModePaperForm);
        TestRunWindow w(run, nullptr);
        run.runWindow = &w;
        w.show();
        settle(w);
        for (int item = 1; item <= kItemCount; ++item) {
            paperKey.push_back(millisecondsOf([&] {
                w.command(item % 2 ? CmdAnswerTrue : CmdAnswerFalse);
                settle(w);
                w.repaint();
            }));
            paperCopy.push_back(millisecondsOf([&] { w.repaint(); }));
        }
        run.runWindow = nullptr;
    }
    report("item page: answer to next item shown", answer);
    report("item page: copy of the 800 x 600 image", copy);
    report("paper form: key to circles and cursor shown", paperKey);
    report("paper form: copy of the 800 x 800 image", paperCopy);
    std::printf("goal: one frame (16 ms) at the 95th percentile, pauses excluded\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return runOffscreen<QApplication>(argc, argv, measureAnswering);
}
