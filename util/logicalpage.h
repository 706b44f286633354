#pragma once
// The logical page of a printed report page and the kind of device a section draws on.
//
// A printed page is drawn in logical units: 800 units span the printable width, units are
// square, the origin is the top left of the printable area and y grows downward (about
// 1130 units down an A4 portrait page). The screen viewer draws in its window's own pixels,
// so the same coordinates mean the same on both.

#include "tessutil_export.h"

#include <QPoint>

class QPainter;

namespace tessutil {

constexpr int kLogicalPageWidth = 800;
constexpr int kLogicalPageHeight = 600; // the window height the page's scale is fitted to

// Device technology, as a section asks it: a display, or anything else (a printer).
enum DeviceTechnology : int { DtRasDisplay = 1, DtRasPrinter = 2 };

// Maps the painter's page to the logical page: window 800 x 600 onto the device's printable
// width and height, shrunk on the longer side so units stay square, origin 0,0.
TESSUTIL_EXPORT void setLogicalPage(QPainter& painter);

// A device point in logical units of the painter's current mapping.
TESSUTIL_EXPORT QPoint deviceToLogical(const QPainter& painter, QPoint device);
// The bottom of the page in logical units: the device point (0, device height) mapped.
TESSUTIL_EXPORT int pageBottom(const QPainter& painter);

// DtRasDisplay for windows, images and pixmaps; DtRasPrinter for printers, PDF writers and
// other devices, unless set for this painter with setDeviceTechnology.
TESSUTIL_EXPORT int deviceTechnology(const QPainter& painter);
TESSUTIL_EXPORT bool isScreen(const QPainter& painter);
// Lets a painter stand for another kind of device (0 = the device's own kind), for
// instance to draw a printed page into an image. Kept while the painter paints on the
// same device.
TESSUTIL_EXPORT void setDeviceTechnology(QPainter& painter, int technology);

} // namespace tessutil
