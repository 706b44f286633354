/*
 * Keeps a drawing context's alignment within its two masks and tells a display from a printer,
 * where a kind stored in the context wins over the one read from the painter's device.
 */
#include "devicecontext.h"

#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>

namespace tessutil {

int setTextAlign(DeviceContext& dc, int align)
{
    const int previous = dc.textAlign;
    dc.textAlign = align & (TaHorizontalMask | TaVerticalMask);
    return previous;
}

TextAlignScope::TextAlignScope(DeviceContext& dc, int align)
    : m_dc(dc), m_previous(setTextAlign(dc, align))
{
}

TextAlignScope::~TextAlignScope()
{
    setTextAlign(m_dc, m_previous);
}

int deviceTechnology(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    // A painter that is not active has no device and counts as a printer. Paged devices are
    // settled here, before their devType is looked at.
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

int deviceTechnology(const DeviceContext& dc)
{
    return dc.technology != 0 ? dc.technology : deviceTechnology(dc.painter);
}

} // namespace tessutil
