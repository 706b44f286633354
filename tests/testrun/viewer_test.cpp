// The result viewer: its scrolling as values from a table, and the real window driven by
// keys, the wheel, the scroll bar and clicks, with a section whose lines are told apart by
// their colour.
#include "resultviewer.h"
#include "viewerscroll.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

// The expected values follow from a page of 30 lines: the last position is the total minus 30, and
// never below 0. A line request moves 1, the wheel 5 and a page request 32, each cut off at the
// ends. With 75 lines, Page Down from 0 gives 32, and the next one would give 64 but stops at 45.
TEST(ViewerScrollModel, EachRequestMovesWithinTheSection)
{
    // The thumb value counts only for the two thumb requests, and it is limited too: 90 of 100
    // lines becomes 70, and -4 becomes 0. An unknown request such as 999 leaves the position
    // alone.
    struct Case {
        int total, position, request, thumb, expected;
    } cases[] = {
        {100, 0, SbLineUp, 0, 0},       {100, 0, SbLineDown, 0, 1},
        {100, 0, SbPageDown, 0, 32},    {100, 40, SbPageUp, 0, 8},
        {100, 10, SbPageUp, 0, 0},      {100, 60, SbPageDown, 0, 70},
        {100, 0, SbBottom, 0, 70},      {100, 50, SbTop, 0, 0},
        {100, 5, SbThumbTrack, 20, 20}, {100, 5, SbThumbPosition, 90, 70},
        {100, 68, WheelDown, 0, 70},    {100, 3, WheelUp, 0, 0},
        {100, 10, WheelDown, 0, 15},    {100, 10, WheelUp, 0, 5},
        {100, 70, SbLineDown, 0, 70},   {100, 12, SbEndScroll, 0, 12},
        {100, 12, 999, 0, 12},          {75, 0, SbBottom, 0, 45},
        {75, 0, SbPageDown, 0, 32},     {75, 32, SbPageDown, 0, 45},
        {31, 0, SbBottom, 0, 1},        {31, 0, WheelDown, 0, 1},
        {30, 0, SbBottom, 0, 0},        {30, 0, SbPageDown, 0, 0},
        {30, 0, SbLineDown, 0, 0},      {30, 0, SbThumbTrack, 10, 0},
        {0, 0, SbBottom, 0, 0},         {0, 0, SbLineDown, 0, 0},
        {100, 0, SbThumbTrack, -4, 0},
    };
    for (const Case& c : cases) {
        ViewerScroll s{c.position, c.total};
        const int change = applyScroll(s, c.request, c.thumb);
        EXPECT_EQ(s.position, c.expected) << c.total << " " << c.position << " " << c.request;
        // The returned change is the distance really moved, not the one asked for: the wheel from
        // 68 of 100 lines returns 2, not 5.
        EXPECT_EQ(change, c.expected - c.position);
        EXPECT_EQ(s.totalLines, c.total);
    }
}

TEST(ViewerScrollModel, FarPastBothEndsByEveryMeans)
{
    // 500 repeats are enough even for single lines, as 200 lines leave only 170 positions to pass.
    for (int request : {SbLineDown, SbPageDown, WheelDown, SbBottom}) {
        ViewerScroll s{0, 200};
        for (int i = 0; i < 500; ++i)
            applyScroll(s, request);
        EXPECT_EQ(s.position, 170) << request;
    }
    for (int request : {SbLineUp, SbPageUp, WheelUp, SbTop}) {
        ViewerScroll s{170, 200};
        for (int i = 0; i < 500; ++i)
            applyScroll(s, request);
        EXPECT_EQ(s.position, 0) << request;
    }
    EXPECT_EQ(scrollRequestForKey(Qt::Key_PageUp), SbPageUp);
    EXPECT_EQ(scrollRequestForKey(Qt::Key_PageDown), SbPageDown);
    EXPECT_EQ(scrollRequestForKey(Qt::Key_End), SbBottom);
    EXPECT_EQ(scrollRequestForKey(Qt::Key_Home), SbTop);
    EXPECT_EQ(scrollRequestForKey(Qt::Key_Up), SbLineUp);
    EXPECT_EQ(scrollRequestForKey(Qt::Key_Down), SbLineDown);
    // -1 stands for a key that does not scroll.
    EXPECT_EQ(scrollRequestForKey(Qt::Key_Left), -1);
    EXPECT_EQ(scrollRequestForKey(Qt::Key_Return), -1);
}

namespace {

// A colour for each line of the striped test section.
QColor lineColour(int line)
{
    return QColor::fromRgb((line * 37) % 256, (line * 91) % 256, (line * 53 + 40) % 256);
}

// Sections of known heights: each line of 12 pixels in a colour of its own.
struct StripedSections {
    // Indexed by section number and counted in lines. The tests use 100 lines for plain scrolling,
    // 30 for exactly one page, 31 for one line more, and 75 for a last page that starts at 45.
    int heights[10] = {0, 100, 30, 75, 31, 0, 0, 0, 0, 200};
    QRegion painted; // what the last paintings covered
    int paintings = 0;

    SectionPainter painter()
    {
        // The function keeps a pointer to this struct, so the struct must stay in place for as
        // long as the function is called.
        return [this](QPainter& p, int section, int top) {
            // Adds up over several paintings until a test clears it.
            painted += p.clipRegion();
            ++paintings;
            for (int line = 0; line < heights[section]; ++line)
                p.fillRect(0, top + 12 * line, 2000, 12, lineColour(line + 1000 * section));
            // The viewer learns the section's length from this value, so its total is known only
            // after a painting.
            return heights[section];
        };
    }
};

class Viewer : public ::testing::Test {
  protected:
    void SetUp() override
    {
        window.resize(800, 650);
        viewer = new ResultViewer(sections.painter(), &window);
        // Tall enough to show a whole page of 30 lines.
        viewer->setGeometry(5, 140, 790, 380);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    void settle()
    {
        // Several rounds, because handling one event may post another.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QImage shown()
    {
        settle();
        return viewer->viewport()->grab().toImage();
    }
    // The line whose colour is at the viewport's row y.
    void expectLineAt(int y, int line, const char* where)
    {
        const QImage image = shown();
        // Column 10 is as good as any other, since the stripes run across the whole width.
        EXPECT_EQ(QColor(image.pixel(10, y)), lineColour(line)) << where << " y=" << y;
    }
    void key(Qt::Key k) { QTest::keyClick(viewer, k); }

    QWidget window;
    StripedSections sections;
    ResultViewer* viewer = nullptr;
};

} // namespace

TEST_F(Viewer, TheFirstPaintingSetsTheRangeAndKeysMove)
{
    EXPECT_EQ(viewer->objectName(), QStringLiteral("DoViewResult"));
    // Already known here, because SetUp has shown the window and let it paint.
    EXPECT_EQ(viewer->scroll().totalLines, 100);
    EXPECT_EQ(viewer->verticalScrollBar()->maximum(), 70);
    EXPECT_EQ(viewer->verticalScrollBar()->pageStep(), 30);
    expectLineAt(0, 1000, "top");
    viewer->setFocus();
    key(Qt::Key_End);
    EXPECT_EQ(viewer->scroll().position, 70);
    EXPECT_EQ(viewer->verticalScrollBar()->value(), 70);
    expectLineAt(0, 1070, "End shows the last page");
    // Row 353 lies in the 30th line on the page, which is 70 + 29 = 99.
    expectLineAt(12 * 29 + 5, 1099, "the last line in view");
    key(Qt::Key_PageUp);
    // One page request back from 70 is 70 - 32.
    EXPECT_EQ(viewer->scroll().position, 38);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(viewer->scroll().position, 36);
    key(Qt::Key_Down);
    EXPECT_EQ(viewer->scroll().position, 37);
    expectLineAt(5, 1037, "after the line keys");
    key(Qt::Key_Home);
    EXPECT_EQ(viewer->scroll().position, 0);
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    // The three presses go to 32, then 64, then stop at 70.
    EXPECT_EQ(viewer->scroll().position, 70);
    expectLineAt(0, 1070, "Page Down stops at the last page");
    key(Qt::Key_Left); // other keys do nothing
    EXPECT_EQ(viewer->scroll().position, 70);
}

TEST_F(Viewer, ScrollingPaintsOnlyTheUncoveredStripAndShowsWhatAFullPaintWould)
{
    viewer->setFocus();
    const int height = viewer->viewport()->height();
    // The positions run 1, 2, 34, 33, 70, 38, 37. No key is pressed at an end, where nothing would
    // move and the 12-pixel check for the line keys would fail.
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_End,
                      Qt::Key_PageUp, Qt::Key_Up}) {
        // Cleared for each key and read before shown(), because grabbing the viewport paints it
        // again and would add the whole page.
        sections.painted = QRegion();
        key(k);
        settle();
        // A line moves 12 pixels: only that strip is painted; a page move paints the page.
        if (k == Qt::Key_Down || k == Qt::Key_Up)
            EXPECT_EQ(sections.painted.boundingRect().height(), 12) << int(k);
        else
            EXPECT_LE(sections.painted.boundingRect().height(), height) << int(k);
        const QImage scrolled = shown();
        viewer->viewport()->repaint();
        EXPECT_EQ(scrolled, shown()) << "after key " << int(k);
    }
}

TEST_F(Viewer, WheelBarAndClicks)
{
    // A delta of 120 is one notch of an ordinary wheel, and a negative one turns towards the end
    // of the section. The event goes straight to the viewport, so the real mouse position does not
    // matter.
    auto wheel = [&](int delta) {
        const QPointF at(100, 100);
        QWheelEvent e(at, viewer->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer->viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(viewer->scroll().position, 5);
    wheel(120);
    wheel(120);
    EXPECT_EQ(viewer->scroll().position, 0);
    // 30 notches of 5 lines ask for 150, well past the last position of 70.
    for (int i = 0; i < 30; ++i)
        wheel(-120);
    EXPECT_EQ(viewer->scroll().position, 70);
    expectLineAt(0, 1070, "the wheel stops at the last page");

    QScrollBar* bar = viewer->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(viewer->scroll().position, 0);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The bar's own page step is 30, yet its page action moves 32 lines, the same as the Page Down
    // key.
    EXPECT_EQ(viewer->scroll().position, 32);
    EXPECT_EQ(bar->value(), 32);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(viewer->scroll().position, 31);
    bar->setSliderPosition(50); // dragging the thumb
    EXPECT_EQ(viewer->scroll().position, 50);
    expectLineAt(0, 1050, "thumb");

    // A click gives the viewer the focus.
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    other->setFocus();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A widget has the focus only in the active window, so it is set again after the wait.
    // Otherwise the viewer could lack the focus just because the window was inactive, and the
    // check below would prove nothing.
    other->setFocus();
    EXPECT_FALSE(viewer->hasFocus());
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(viewer->hasFocus());
}

TEST_F(Viewer, ANewSectionStartsAtItsTopAndShortOnesDoNotScroll)
{
    viewer->setFocus();
    key(Qt::Key_End);
    EXPECT_EQ(viewer->scroll().position, 70);
    viewer->showSection(2);
    EXPECT_EQ(viewer->scroll().position, 0);
    // The total stays 0 until the new section is painted. The line check that follows forces that
    // painting, so it must come before the checks of 30 lines and of the keys.
    EXPECT_EQ(viewer->scroll().totalLines, 0);
    expectLineAt(0, 2000, "section 2 from its top");
    EXPECT_EQ(viewer->scroll().totalLines, 30);
    EXPECT_EQ(viewer->verticalScrollBar()->maximum(), 0);
    for (Qt::Key k : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Down})
        key(k);
    EXPECT_EQ(viewer->scroll().position, 0) << "30 lines do not scroll";
    viewer->showSection(4);
    expectLineAt(0, 4000, "section 4");
    key(Qt::Key_End);
    // 31 lines leave a single step, from 0 to 1.
    EXPECT_EQ(viewer->scroll().position, 1);
    viewer->showSection(3);
    expectLineAt(0, 3000, "section 3");
    key(Qt::Key_End);
    EXPECT_EQ(viewer->scroll().position, 45);
    expectLineAt(12 * 29 + 1, 3074, "section 3's last line");
}

TEST_F(Viewer, ResizingKeepsThePositionAndTheStripes)
{
    viewer->setFocus();
    key(Qt::Key_PageDown);
    viewer->setGeometry(5, 140, 400, 120);
    expectLineAt(0, 1032, "smaller");
    viewer->setGeometry(5, 140, 790, 450);
    expectLineAt(0, 1032, "larger");
    key(Qt::Key_End);
    // Still 100 - 30, although the viewport is now taller than 30 lines: the page length does not
    // follow the window's height.
    EXPECT_EQ(viewer->scroll().position, 70);
}
