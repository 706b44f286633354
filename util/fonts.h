#pragma once
// Fonts in the terms the screens and reports are laid out in: a face name and a height
// in logical units that is the font's cell height (ascent + descent), a weight on the
// 0..1000 scale (0 = normal), italic and underline.
//
// Sizes are pixel sizes in the painter's logical units, so the same font draws at the
// same logical size on a window, an off-screen image and a printer page set up with
// setLogicalPage(). Metrics and text widths are measured on the face's design outlines
// and scaled to the font's em size, never on a particular device, so a paragraph breaks
// its lines at the same words on the screen and on paper.

#include "tessutil_export.h"

#include <QFont>
#include <QString>
#include <QStringView>

class QPainter;

namespace tessutil {

// The face that stands for a named face: "Arial" and "MS Sans Serif" are Liberation Sans,
// "Times New Roman" is Liberation Serif, "Courier New" is Liberation Mono; a face that is
// installed under its own name is used as it is; any other face ("New Times Roman" for
// one) falls back to the serif face Liberation Serif.
TESSUTIL_EXPORT QString resolveFace(const QString& face);

// A font as the classic font call makes it. A positive height is the cell height
// (ascent + descent), a negative one the em height, 0 a default cell height of 16.
// Weight 0 is normal, otherwise 100..900 (400 normal, 700 bold). The em size is a whole
// number of logical units, chosen so that the cell height comes as close as it can to the
// height asked for. Kerning is off and hinting is not applied, so widths add up per
// character and scale with the size.
TESSUTIL_EXPORT QFont createFont(const QString& face, int height, int weight = 0,
                                 bool italic = false, bool underline = false);

// The metrics of a font in logical units, rounded to whole units:
// height = ascent + descent (the cell height the line step is built on), externalLeading
// the extra space the face asks for between lines, internalLeading = height - em size.
struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageCharWidth = 0;
};

TESSUTIL_EXPORT FontMetrics textMetrics(const QFont& font);
// The metrics of the font selected on the painter.
TESSUTIL_EXPORT FontMetrics textMetrics(const QPainter& painter);

// The width of a run of text in logical units, rounded to a whole unit.
TESSUTIL_EXPORT int textExtent(const QFont& font, const QString& text);
TESSUTIL_EXPORT int textExtent(const QPainter& painter, const QString& text);
// The same without rounding.
TESSUTIL_EXPORT double textExtentF(const QFont& font, const QString& text);

// Measures many runs in one font, the font looked up once (for layout loops).
class TESSUTIL_EXPORT TextMeasure {
  public:
    explicit TextMeasure(const QFont& font);
    double widthF(QStringView text) const;
    int width(QStringView text) const; // rounded to a whole unit, as textExtent
    // For a run measured piece by piece: adds the advances of the piece to a running sum
    // (kept in the measure's own units), in the order width() adds them, so that
    // widthOfSum of the sum over the pieces of a run equals width() of the whole run.
    double addAdvances(double sum, QStringView piece) const;
    int widthOfSum(double sum) const;
    const FontMetrics& metrics() const { return m_metrics; }

  private:
    void* m_reference;
    double m_scale;
    FontMetrics m_metrics;
};

// The font's em size in logical units (its pixel size).
TESSUTIL_EXPORT int emSize(const QFont& font);

} // namespace tessutil
