/*
 * Keeps drawing state for painters in one table keyed by the painter's address. Reading checks an
 * entry against the painter's current device, because an address can be reused.
 */
#include "painterattributes.h"

#include <QHash>
#include <QPainter>

namespace tessutil::detail {

namespace {
QHash<const QPainter*, PainterAttributes>& table()
{
    static QHash<const QPainter*, PainterAttributes> attributes;
    return attributes;
}
} // namespace

PainterAttributes painterAttributes(const QPainter& painter)
{
    auto& attributes = table();
    auto it = attributes.find(&painter);
    if (it == attributes.end())
        return {};
    if (!painter.isActive() || it->device != painter.device()) {
        // Left over from an earlier painter at the same address or an earlier device.
        attributes.erase(it);
        return {};
    }
    return *it;
}

void setPainterAttributes(const QPainter& painter, const PainterAttributes& value)
{
    auto& attributes = table();
    // Zeros are what a lookup without an entry returns, so nothing needs storing.
    if (value.textAlign == 0 && value.technology == 0) {
        attributes.remove(&painter);
        return;
    }
    PainterAttributes stored = value;
    // Replaces whatever device the caller passed, so that later lookups compare correctly.
    stored.device = painter.device();
    attributes.insert(&painter, stored);
}

} // namespace tessutil::detail
