#pragma once
// Text output on a QPainter the way the screens and report pages are written: one run of
// text at a point, and the word-wrapping paragraph writer that lays out every paragraph
// of the questionnaire screens, the result viewer and the printed report.
//
// The device context carries what the paragraph is drawn with: on its painter the font
// (made with createFont), the pen colour as the text colour and the background mode
// (Qt::OpaqueMode fills each text cell with the background brush first,
// Qt::TransparentMode does not); on the context itself the text alignment. The routines
// here change none of these. A plain painter writes with TaLeft | TaTop.

#include "devicecontext.h"
#include "tessutil_export.h"

#include <QString>

class QFont;
class QPainter;

namespace tessutil {

// Writes one run of text, unwrapped, at (x, y) with the painter's font, colour and
// background mode and the context's text alignment.
TESSUTIL_EXPORT void textOutAt(DeviceContext& dc, int x, int y, const QString& text);
TESSUTIL_EXPORT void textOutAt(QPainter& painter, int x, int y, const QString& text);

// The wrapped paragraph writer. Lays out text from topY within the box left..right (a line
// is filled only while its width stays below right - left), breaking only at blanks; an
// over-long word gets a line of its own and is never split. With draw false nothing is
// drawn but the result is the same. With contX non-zero the second and later lines start
// at contX instead of left (a hanging indent). Returns the y just below the last line:
// topY + lines * (height + external leading of the font + 2). An empty text, or one of
// blanks only, still takes one line. The context's alignment applies to each line drawn
// at its x (centred lines are centred on left, as the classic writer does).
// The layout costs time linear in the length of the text.
TESSUTIL_EXPORT int textOut(DeviceContext& dc, int topY, const QString& text, int left, int right,
                            bool draw, int contX = 0);
TESSUTIL_EXPORT int textOut(QPainter& painter, int topY, const QString& text, int left, int right,
                            bool draw, int contX = 0);

// The same layout measured with a font alone, where no painter is at hand: the y textOut
// would return with that font selected.
TESSUTIL_EXPORT int measureTextOut(const QFont& font, int topY, const QString& text, int left,
                                   int right, int contX = 0);

} // namespace tessutil
