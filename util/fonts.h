#pragma once
// Fonts in the terms the screens and reports are laid out in: a face name and a height
// in logical units that is the font's cell height (ascent + descent), a weight on the
// 0..1000 scale (0 = normal), italic and underline.

#include "tessutil_export.h"

#include <QFont>
#include <QString>

namespace tessutil {

// The face that stands for a named face: "Arial" and "MS Sans Serif" are Liberation Sans,
// "Times New Roman" is Liberation Serif; an unknown face falls back to a serif face.
TESSUTIL_EXPORT QString resolveFace(const QString& face);

TESSUTIL_EXPORT QFont createFont(const QString& face, int height, int weight = 0,
                                 bool italic = false, bool underline = false);

} // namespace tessutil
