#pragma once
// Drawing attributes that the classic device context carries and QPainter does not: the
// text alignment and the kind of device a report section is drawn for. They are kept per
// painter for as long as it paints on the same device. Internal to the library.

class QPainter;
class QPaintDevice;

namespace tessutil::detail {

struct PainterAttributes {
    const QPaintDevice* device = nullptr;
    int textAlign = 0;
    int technology = 0; // 0 = taken from the device
};

// The attributes of the painter (defaults when it has none or they belong to an earlier
// device).
PainterAttributes painterAttributes(const QPainter& painter);
void setPainterAttributes(const QPainter& painter, const PainterAttributes& attributes);

} // namespace tessutil::detail
