#pragma once
// The logical page of a printed report page (the kind of device is in devicecontext.h).
//
// A printed page is drawn in logical units: 800 units span the printable width, units are
// square, the origin is the top left of the printable area and y grows downward (about
// 1130 units down an A4 portrait page). The screen viewer draws in its window's own pixels,
// so the same coordinates mean the same on both.

#include "devicecontext.h"
#include "tessutil_export.h"

#include <QPoint>

class QPainter;

namespace tessutil {

constexpr int kLogicalPageWidth = 800;
constexpr int kLogicalPageHeight = 600; // the window height the page's scale is fitted to

// Maps the painter's page to the logical page: window 800 x 600 onto the device's printable
// width and height, shrunk on the longer side so units stay square, origin 0,0.
TESSUTIL_EXPORT void setLogicalPage(QPainter& painter);

// A device point in logical units of the painter's current mapping.
TESSUTIL_EXPORT QPoint deviceToLogical(const QPainter& painter, QPoint device);
// The bottom of the page in logical units: the device point (0, device height) mapped.
TESSUTIL_EXPORT int pageBottom(const QPainter& painter);

} // namespace tessutil
