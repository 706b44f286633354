#pragma once
// Text output on a QPainter the way the screens and report pages are written: one run of
// text at a point, and the word-wrapping paragraph writer that lays out every paragraph
// of the questionnaire screens, the result viewer and the printed report.
//
// The painter carries what the paragraph is drawn with: its font (made with createFont),
// its pen colour as the text colour, its background mode (Qt::OpaqueMode fills each
// text cell with the background brush first, Qt::TransparentMode does not) and the text
// alignment below. The routines here change none of these.

#include "tessutil_export.h"

#include <QString>

class QFont;
class QPainter;

namespace tessutil {

// Text alignment of a painter, in the values of the classic text-alignment flags: one
// horizontal value (left, right or centre: where x lies on the run) combined with one
// vertical value (top: y is the top of the text cell; baseline; bottom: y is the bottom
// of the cell). The default is TaLeft | TaTop.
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

// Sets the text alignment of the painter and returns the one it had. The alignment is
// kept for the painter while it stays active on the same device; put it back to TaLeft
// when done (the drawing routines of this library always leave it so), or use
// TextAlignScope.
TESSUTIL_EXPORT int setTextAlign(QPainter& painter, int align);
TESSUTIL_EXPORT int textAlign(const QPainter& painter);

// Sets an alignment for the life of the scope and puts back the previous one.
class TESSUTIL_EXPORT TextAlignScope {
  public:
    TextAlignScope(QPainter& painter, int align);
    ~TextAlignScope();
    TextAlignScope(const TextAlignScope&) = delete;
    TextAlignScope& operator=(const TextAlignScope&) = delete;

  private:
    QPainter& m_painter;
    int m_previous;
};

// Writes one run of text, unwrapped, at (x, y) with the painter's font, colour,
// background mode and text alignment.
TESSUTIL_EXPORT void textOutAt(QPainter& painter, int x, int y, const QString& text);

// The wrapped paragraph writer. Lays out text from topY within the box left..right (a line
// is filled only while its width stays below right - left), breaking only at blanks; an
// over-long word gets a line of its own and is never split. With draw false nothing is
// drawn but the result is the same. With contX non-zero the second and later lines start
// at contX instead of left (a hanging indent). Returns the y just below the last line:
// topY + lines * (height + external leading of the font + 2). An empty text, or one of
// blanks only, still takes one line.
TESSUTIL_EXPORT int textOut(QPainter& painter, int topY, const QString& text, int left, int right,
                            bool draw, int contX = 0);

// The same layout measured with a font alone, where no painter is at hand: the y textOut
// would return with that font selected.
TESSUTIL_EXPORT int measureTextOut(const QFont& font, int topY, const QString& text, int left,
                                   int right, int contX = 0);

} // namespace tessutil
