#pragma once
// The device context a screen or a report section draws with: the painter, plus the two
// attributes the classic device context carries and QPainter does not, the text alignment
// and the kind of device. They travel with this value, never in a table beside the painter,
// so two contexts on one painter (or one painter reused at the same address) cannot see
// each other's settings.
//
//     QPainter painter(&image);
//     tessutil::DeviceContext dc(painter);              // left/top alignment, kind from
//     tessutil::setTextAlign(dc, tessutil::TaRight);    // the device (an image: a display)
//     tessutil::textOutAt(dc, 700, 40, text);
//     tessutil::setTextAlign(dc, tessutil::TaLeft);     // routines leave it so

#include "tessutil_export.h"

class QPainter;

namespace tessutil {

// Text alignment, in the values of the classic text-alignment flags: one horizontal value
// (left, right or centre: where x lies on the run) combined with one vertical value (top:
// y is the top of the text cell; baseline; bottom: y is the bottom of the cell). The default
// is TaLeft | TaTop.
enum TextAlign : int {
    TaLeft = 0,
    TaRight = 2,
    TaCenter = 6,
    TaTop = 0,
    TaBottom = 8,
    TaBaseline = 24,
};
constexpr int TaHorizontalMask = 6;
constexpr int TaVerticalMask = 24;

// Device technology, as a section asks it: a display, or anything else (a printer).
enum DeviceTechnology : int { DtRasDisplay = 1, DtRasPrinter = 2 };

struct DeviceContext {
    // technology 0: the kind of the painter's device (see deviceTechnology); DtRasPrinter
    // lets an image stand for a printed page, DtRasDisplay a page for the screen.
    explicit DeviceContext(QPainter& p, int kind = 0) : painter(p), technology(kind) {}

    QPainter& painter;
    int textAlign = TaLeft | TaTop;
    int technology = 0;
};

// Sets the text alignment and returns the one it had.
TESSUTIL_EXPORT int setTextAlign(DeviceContext& dc, int align);
inline int textAlign(const DeviceContext& dc)
{
    return dc.textAlign;
}

// Sets an alignment for the life of the scope and puts back the previous one.
class TESSUTIL_EXPORT TextAlignScope {
  public:
    TextAlignScope(DeviceContext& dc, int align);
    ~TextAlignScope();
    TextAlignScope(const TextAlignScope&) = delete;
    TextAlignScope& operator=(const TextAlignScope&) = delete;

  private:
    DeviceContext& m_dc;
    int m_previous;
};

// DtRasDisplay for windows, images and pixmaps; DtRasPrinter for printers, PDF writers and
// other devices.
TESSUTIL_EXPORT int deviceTechnology(const QPainter& painter);
// The context's own kind when it has one, else its painter's.
TESSUTIL_EXPORT int deviceTechnology(const DeviceContext& dc);
inline bool isScreen(const DeviceContext& dc)
{
    return deviceTechnology(dc) == DtRasDisplay;
}

} // namespace tessutil
