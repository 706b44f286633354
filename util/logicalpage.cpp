#include "logicalpage.h"

#include "painterattributes.h"

#include <QPagedPaintDevice>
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
    const double scale = std::min(double(device->width()) / kLogicalPageWidth,
                                  double(device->height()) / kLogicalPageHeight);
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

int deviceTechnology(const QPainter& painter)
{
    const int chosen = detail::painterAttributes(painter).technology;
    if (chosen != 0)
        return chosen;
    const QPaintDevice* device = painter.device();
    if (!device || dynamic_cast<const QPagedPaintDevice*>(device))
        return DtRasPrinter;
    switch (device->devType()) {
    case QInternal::Widget:
    case QInternal::Pixmap:
    case QInternal::Image:
    case QInternal::CustomRaster:
    case QInternal::OpenGL:
    case QInternal::FramebufferObject:
    case QInternal::Pbuffer:
    case QInternal::PaintBuffer:
        return DtRasDisplay;
    default:
        return DtRasPrinter;
    }
}

bool isScreen(const QPainter& painter)
{
    return deviceTechnology(painter) == DtRasDisplay;
}

void setDeviceTechnology(QPainter& painter, int technology)
{
    detail::PainterAttributes attributes = detail::painterAttributes(painter);
    attributes.technology = technology;
    detail::setPainterAttributes(painter, attributes);
}

} // namespace tessutil
