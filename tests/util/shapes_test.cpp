// The shape painters, checked pixel by pixel: the raised frame at every depth, the
// labelled grid, the plain rectangle and circle, and the display depth.
#include "fonts.h"
#include "tessutil.h"
#include "textout.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tessutil;

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kLight = qRgb(255, 251, 240);
constexpr QRgb kPanel = qRgb(207, 224, 243);
constexpr int kPanelRef = 0x00F3E0CF; // RGB(207, 224, 243) as 0x00BBGGRR

QImage whiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

QImage frame(int depth)
{
    QImage image = whiteImage(200, 200);
    QPainter p(&image);
    EXPECT_EQ(DoPaintFrame3D(&p, 50, 50, 100, 60, kPanelRef, depth), 0);
    return image;
}

bool hasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// The columns and rows with ink (anything not white) within a rectangle.
QRect inkBounds(const QImage& image, const QRect& area)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != kWhite)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

TEST(Frame3D, DepthZeroFillsWiderAndDrawsNoEdges)
{
    // left 50, top 50, right 150, bottom 110.
    const QImage flat = frame(0);
    EXPECT_EQ(flat.pixel(48, 80), kPanel);
    EXPECT_EQ(flat.pixel(47, 80), kWhite);
    EXPECT_EQ(flat.pixel(149, 109), kPanel);
    EXPECT_EQ(flat.pixel(150, 80), kWhite);
    EXPECT_EQ(flat.pixel(100, 110), kWhite);
    EXPECT_FALSE(hasColour(flat, kLight));
    EXPECT_FALSE(hasColour(flat, kBlack));
    // With depth 1 the face starts at left; the lit edge covers the two columns left of
    // and at left.
    const QImage raised = frame(1);
    EXPECT_EQ(raised.pixel(48, 80), kWhite);
    EXPECT_EQ(raised.pixel(49, 80), kLight);
    EXPECT_EQ(raised.pixel(51, 80), kPanel);
    // A negative depth draws the face from left and nothing else.
    const QImage negative = frame(-1);
    EXPECT_EQ(negative.pixel(49, 80), kWhite);
    EXPECT_EQ(negative.pixel(50, 80), kPanel);
    EXPECT_FALSE(hasColour(negative, kLight));
    EXPECT_FALSE(hasColour(negative, kBlack));
}

TEST(Frame3D, EachDepthAddsOneRingUpToThree)
{
    for (int depth = 1; depth <= 4; ++depth) {
        SCOPED_TRACE(depth);
        const int rings = std::min(depth, 3);
        const QImage image = frame(depth);
        EXPECT_EQ(image.pixel(100, 80), kPanel);
        // Shaded bottom and right edges: one black row/column per ring.
        EXPECT_EQ(image.pixel(100, 109 + rings), kBlack);
        EXPECT_EQ(image.pixel(100, 110 + rings), kWhite);
        EXPECT_EQ(image.pixel(149 + rings, 80), kBlack);
        EXPECT_EQ(image.pixel(150 + rings, 80), kWhite);
        // Lit top and left edges: a 2-unit pen per ring, one unit further out each time.
        EXPECT_EQ(image.pixel(100, 50 - rings), kLight);
        EXPECT_EQ(image.pixel(100, 49 - rings), kWhite);
        EXPECT_EQ(image.pixel(50 - rings, 80), kLight);
        EXPECT_EQ(image.pixel(49 - rings, 80), kWhite);
    }
    EXPECT_TRUE(frame(4) == frame(3));
    EXPECT_FALSE(frame(3) == frame(2));
}

TEST(Frame3D, LinesLeaveOutTheirEndPoints)
{
    const QImage image = frame(1);
    // The bottom edge runs from (left, bottom) to (right + 1, bottom): it covers x = right
    // but not right + 1.
    EXPECT_EQ(image.pixel(150, 110), kBlack);
    EXPECT_EQ(image.pixel(151, 110), kWhite);
    // The right edge runs from (right, top) to (right, bottom): it stops above the bottom
    // row, which the bottom edge covers.
    EXPECT_EQ(image.pixel(150, 50), kBlack);
    EXPECT_EQ(image.pixel(150, 49), kWhite);
    // The lit left edge runs from (left, top) down to, but not including, bottom.
    EXPECT_EQ(image.pixel(49, 109), kLight);
    EXPECT_EQ(image.pixel(49, 110), kWhite);
    // The lit top edge stops short of x = right.
    EXPECT_EQ(image.pixel(149, 49), kLight);
    EXPECT_EQ(image.pixel(150, 49), kWhite);
}

TEST(BackgroundGrid, ElevenLinesFiftyApartLabelledAboveTheBand)
{
    QImage image = whiteImage(800, 400);
    QPainter p(&image);
    const QFont callerFont = createFont(QStringLiteral("Arial"), 20);
    p.setFont(callerFont);
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::OpaqueMode);
    const int left = 100;
    const int top = 150;
    const int height = 200;
    DeviceContext dc(p);
    setTextAlign(dc, TaCenter);
    EXPECT_EQ(cDoBackgroundGrid(&dc, left, top, 600, height, 0, 100, 10, 1), 50);
    EXPECT_EQ(p.font(), callerFont);
    EXPECT_EQ(textAlign(dc), TaLeft);
    EXPECT_EQ(p.backgroundMode(), Qt::TransparentMode);
    p.end();

    for (int k = 1; k <= 11; ++k) {
        SCOPED_TRACE(k);
        const int x = left + k * 50;
        EXPECT_EQ(image.pixel(x, top), kBlack);
        EXPECT_EQ(image.pixel(x, top + height - 1), kBlack);
        EXPECT_EQ(image.pixel(x, top + height), kWhite); // the end point is left out
        EXPECT_EQ(image.pixel(x - 1, top + 100), kWhite);
        EXPECT_EQ(image.pixel(x + 1, top + 100), kWhite);
    }
    EXPECT_EQ(image.pixel(left + 12 * 50, top + 100), kWhite);
    EXPECT_EQ(inkBounds(image, QRect(left, top, 49, height)), QRect());

    // Labels "0", "50", "100" are centred on their lines, one line of the caller's font
    // above the band.
    const FontMetrics caller = textMetrics(callerFont);
    for (int k : {1, 6, 11}) {
        SCOPED_TRACE(k);
        const int x = left + k * 50;
        const QRect ink = inkBounds(image, QRect(x - 24, 0, 49, top));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR((ink.left() + ink.right()) / 2.0, x, 2.0);
        EXPECT_GE(ink.top(), top - caller.externalLeading - caller.height);
        EXPECT_LT(ink.bottom(), top - caller.externalLeading - caller.height + 12);
    }
}

TEST(BackgroundGrid, LightLinesAndOddCounts)
{
    QImage image = whiteImage(400, 200);
    QPainter p(&image);
    p.setFont(createFont(QStringLiteral("Arial"), 14));
    DeviceContext dc(p);
    // 1, 4, 7: three values over 100 units, 25 apart, grey when not dark.
    EXPECT_EQ(cDoBackgroundGrid(&dc, 10, 50, 100, 40, 1, 8, 3, 0), 25);
    // First above last: no values, the whole width is one space.
    EXPECT_EQ(cDoBackgroundGrid(&dc, 200, 50, 100, 40, 5, 1, 1, 1), 100);
    // A step that is not positive draws the first value alone.
    EXPECT_EQ(cDoBackgroundGrid(&dc, 200, 150, 100, 40, 5, 9, 0, 1), 50);
    p.end();
    EXPECT_EQ(image.pixel(35, 60), qRgb(164, 164, 164));
    EXPECT_EQ(image.pixel(85, 60), qRgb(164, 164, 164));
    EXPECT_EQ(image.pixel(110, 60), kWhite);
    EXPECT_EQ(inkBounds(image, QRect(200, 0, 150, 100)), QRect());
    EXPECT_EQ(image.pixel(250, 160), kBlack);
}

TEST(Shapes, RectangleAndCircleInTheCallersPen)
{
    QImage image = whiteImage(200, 100);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    EXPECT_EQ(DoPaintRectangle(&p, 10, 10, 30, 20, 0x000000FF), 0);
    EXPECT_EQ(DoPaintCircle(&p, 100, 10, 21, 0x0000FF00), 0);
    p.setPen(Qt::NoPen);
    EXPECT_EQ(DoPaintRectangle(&p, 50, 10, 30, 20, 0x00FF0000), 0);
    p.end();

    // Outline on left and top, and on the last column and row inside right and bottom.
    EXPECT_EQ(inkBounds(image, QRect(0, 0, 45, 45)), QRect(10, 10, 30, 20));
    EXPECT_EQ(image.pixel(10, 15), kBlack);
    EXPECT_EQ(image.pixel(39, 15), kBlack);
    EXPECT_EQ(image.pixel(20, 29), kBlack);
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0));
    // Without a pen the fill is one unit smaller each way.
    EXPECT_EQ(inkBounds(image, QRect(45, 0, 45, 45)), QRect(50, 10, 29, 19));
    EXPECT_EQ(image.pixel(60, 20), qRgb(0, 0, 255));
    // The circle fills its square of 21 units.
    EXPECT_EQ(inkBounds(image, QRect(90, 0, 50, 45)), QRect(100, 10, 21, 21));
    EXPECT_EQ(image.pixel(110, 20), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(100, 20), kBlack);
    EXPECT_EQ(image.pixel(101, 11), kWhite);
}

TEST(Shapes, DisplayDepth)
{
    QWidget window;
    const int depth = CDoCheckResolution(&window);
    EXPECT_TRUE(depth == 8 || depth == 16 || depth == 24 || depth == 32) << depth;
    EXPECT_EQ(CDoCheckResolution(nullptr), depth);
}
