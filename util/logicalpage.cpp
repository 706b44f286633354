/*
 * Sets a painter's window and viewport from its device's size, with one scale for both axes, and
 * turns device points back into logical ones through the inverse of the painter's mapping.
 */
#include "logicalpage.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tessutil {

void setLogicalPage(QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return;
    // The smaller ratio wins: a 1600 x 2262 device gives min(2.0, 3.77) = 2, so a 1600 x 1200
    // viewport and a pageBottom() of 1131.
    const double scale = std::min(double(device->width()) / kLogicalPageWidth,
                                  double(device->height()) / kLogicalPageHeight);
    // Comes first, since it also undoes any window and viewport.
    painter.resetTransform();
    painter.setWindow(0, 0, kLogicalPageWidth, kLogicalPageHeight);
    painter.setViewport(0, 0, int(std::lround(kLogicalPageWidth * scale)),
                        int(std::lround(kLogicalPageHeight * scale)));
}

QPoint deviceToLogical(const QPainter& painter, QPoint device)
{
    const QPointF logical = painter.combinedTransform().inverted().map(QPointF(device));
    return {int(std::lround(logical.x())), int(std::lround(logical.y()))};
}

int pageBottom(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device ? deviceToLogical(painter, QPoint(0, device->height())).y() : 0;
}

} // namespace tessutil
