// A window that composes its page off screen, copies it in one step and then writes
// straight on the window, as the test-run window and the result viewer do.
#include "drawing.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tessutil;

namespace {

class ComposedWindow : public QWidget {
  public:
    ComposedWindow() { setFixedSize(800, 600); }
    int composed = 0;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        OffscreenPage page(this);
        QPainter& p = page.painter();
        EXPECT_EQ(p.backgroundMode(), Qt::TransparentMode);
        EXPECT_EQ(deviceTechnology(p), DtRasDisplay);
        p.fillRect(rect(), QColor(232, 217, 187));
        DoPaintRectangle(&p, 20, 40, 760, 480, 0x00F3E0CF);
        ++composed;

        QPainter window(this);
        page.copyTo(window);
        window.setFont(createFont(QStringLiteral("Arial"), 20));
        textOut(window, 60, QStringLiteral("Tekst skrevet direkte på vinduet."), 70, 700, true);
    }
};

} // namespace

TEST(OffscreenPage, ComposedPageReachesTheWindowWhole)
{
    ComposedWindow window;
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(window.composed, 1);
    EXPECT_EQ(shot.pixel(5, 5), qRgb(232, 217, 187));
    EXPECT_EQ(shot.pixel(20, 40), qRgb(0, 0, 0)); // the rectangle's outline
    EXPECT_EQ(shot.pixel(400, 400), qRgb(207, 224, 243));
    // The text written after the copy lies on top of the panel.
    int ink = 0;
    for (int y = 60; y < 90; ++y)
        for (int x = 70; x < 400; ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                ++ink;
    EXPECT_GT(ink, 100);
}

TEST(OffscreenPage, SizeAndPixelRatio)
{
    OffscreenPage page(QSize(38, 20), 2.0);
    page.painter().fillRect(0, 0, 38, 20, Qt::red);
    const QImage& image = page.image();
    EXPECT_EQ(image.size(), QSize(76, 40));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.pixel(75, 39), qRgb(255, 0, 0));

    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    OffscreenPage small(QSize(10, 10));
    small.painter().fillRect(0, 0, 10, 10, Qt::blue);
    QPainter p(&target);
    small.copyTo(p, QPoint(30, 40));
    p.end();
    EXPECT_EQ(target.pixel(30, 40), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(39, 49), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(40, 40), qRgb(255, 255, 255));
}
