/*
 * Holds an image and a painter that is created on demand and ended before the image is handed out
 * or drawn elsewhere, so no painting is still active on it then.
 */
#include "offscreen.h"

#include <QPainter>
#include <QWidget>

namespace tessutil {

OffscreenPage::OffscreenPage(QSize size, qreal devicePixelRatio)
    : m_image(size * devicePixelRatio, QImage::Format_RGB32)
{
    // With the ratio set, painting is in logical units: a size of 400 x 300 at 1.5 has 600 x 450
    // pixels but is painted as 400 x 300.
    m_image.setDevicePixelRatio(devicePixelRatio);
    m_image.fill(Qt::white);
}

OffscreenPage::OffscreenPage(const QWidget* window)
    : OffscreenPage(window ? window->size() : QSize(), window ? window->devicePixelRatioF() : 1.0)
{
}

OffscreenPage::~OffscreenPage()
{
    finish();
}

QPainter& OffscreenPage::painter()
{
    // After finish() this starts a new painter with these defaults, on top of what is already
    // drawn.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>(&m_image);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        m_painter->setBackgroundMode(Qt::TransparentMode);
        m_painter->setPen(Qt::black);
    }
    return *m_painter;
}

void OffscreenPage::finish()
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

const QImage& OffscreenPage::image()
{
    finish();
    return m_image;
}

void OffscreenPage::copyTo(QPainter& target, QPoint at)
{
    finish();
    target.drawImage(at, m_image);
}

} // namespace tessutil
