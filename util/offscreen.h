#pragma once
// A page composed in an off-screen image and put on the window in one step, so that a
// redraw never shows a half-drawn page. Typical use in a window's paint routine:
//
//     void TestRunWindow::paintEvent(QPaintEvent*)
//     {
//         tessutil::OffscreenPage page(this);     // an image of the window's size
//         QPainter& p = page.painter();
//         ...compose the background, panels and title strip on p...
//         QPainter window(this);
//         page.copyTo(window);                    // the whole image at once
//         ...texts written straight on the window with the same window painter...
//     }
//
// The image's painter starts with the defaults of a fresh window: transparent background
// mode, black text, no shape antialiasing (edges fall on whole
// pixels as the layout's coordinates say), text smoothing on.

#include "tessutil_export.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <memory>

class QPainter;
class QWidget;

namespace tessutil {

class TESSUTIL_EXPORT OffscreenPage {
  public:
    // An image of the given size in logical pixels, at the given device pixel ratio.
    explicit OffscreenPage(QSize size, qreal devicePixelRatio = 1.0);
    // An image of the window's size and pixel ratio.
    explicit OffscreenPage(const QWidget* window);
    ~OffscreenPage();
    OffscreenPage(const OffscreenPage&) = delete;
    OffscreenPage& operator=(const OffscreenPage&) = delete;

    // The painter on the image; painting starts at the first call.
    QPainter& painter();
    // The composed image (ends painting on it).
    const QImage& image();
    // Ends painting on the image and draws it onto the target at the given point.
    void copyTo(QPainter& target, QPoint at = QPoint(0, 0));

  private:
    void finish();

    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

} // namespace tessutil
