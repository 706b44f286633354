/*
 * Creates fonts from a cell height or an em size and measures text by adding up single character
 * advances. Each font is mapped to a copy at the reference size, whose metrics and advances are
 * cached and then scaled by the font's em size. Widths are summed unrounded and become whole
 * pixels only at the end. Creating a font by cell height goes through the same cache, so the
 * height asked for and the height later reported come from the same ratios.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tessutil {

namespace {

// Widths and metrics are taken at this em size, where one pixel is one design unit of the
// common 2048-unit faces, and scaled down to the font's own size.
constexpr int kReferenceEm = 2048;

struct Reference {
    explicit Reference(const QFont& font) : metrics(font) {}
    QFontMetricsF metrics;
    double ascent = 0;  // per unit of em
    double descent = 0; // per unit of em
    double leading = 0; // per unit of em
    double averageCharWidth = 0;
    // Advance of each character at the reference size, filled as characters are met.
    QHash<char32_t, double> advances;

    // The font engine is asked once for each character of an entry; later runs in any size of that
    // face take the stored advance.
    double advance(char32_t ch)
    {
        auto it = advances.find(ch);
        if (it != advances.end())
            return *it;
        return *advances.insert(ch, metrics.horizontalAdvance(QString::fromUcs4(&ch, 1)));
    }
};

QFont referenceFont(const QFont& font)
{
    QFont reference(font);
    reference.setPixelSize(kReferenceEm);
    reference.setHintingPreference(QFont::PreferNoHinting);
    reference.setKerning(false);
    reference.setStyleStrategy(
        QFont::StyleStrategy(reference.styleStrategy() | QFont::PreferNoShaping));
    return reference;
}

// The key is taken after the reference size is set, so fonts that differ only in size share one
// entry. Entries are held by shared_ptr and not removed: their address stays the same when the
// hash grows, which the returned reference and the pointer kept by TextMeasure depend on.
Reference& reference(const QFont& font)
{
    static QHash<QString, std::shared_ptr<Reference>> cache;
    const QFont ref = referenceFont(font);
    const QString key = ref.key();
    auto it = cache.find(key);
    if (it != cache.end())
        return **it;
    auto entry = std::make_shared<Reference>(ref);
    entry->ascent = entry->metrics.ascent() / kReferenceEm;
    entry->descent = entry->metrics.descent() / kReferenceEm;
    entry->leading = std::max(0.0, entry->metrics.leading()) / kReferenceEm;
    entry->averageCharWidth = entry->metrics.averageCharWidth() / kReferenceEm;
    // A face that reports no height gets a cell of 1.1 em, so the division by ascent plus descent
    // in createFont cannot be by zero.
    if (entry->ascent + entry->descent <= 0) {
        entry->ascent = 0.9;
        entry->descent = 0.2;
    }
    return **cache.insert(key, entry);
}

bool sameFace(const QString& a, const char16_t* b)
{
    return a.compare(QStringView(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// The fixed substitutions come before the installed families, so Arial gives Liberation Sans even
// where Arial is installed. Case and outer blanks do not matter; an empty or unknown name ends as
// Liberation Serif.
QString resolveFace(const QString& face)
{
    QString name = face.trimmed();
    if (sameFace(name, u"Arial") || sameFace(name, u"MS Sans Serif") ||
        sameFace(name, u"Helvetica"))
        return QStringLiteral("Liberation Sans");
    if (sameFace(name, u"Times New Roman") || sameFace(name, u"Times"))
        return QStringLiteral("Liberation Serif");
    if (sameFace(name, u"Courier New") || sameFace(name, u"Courier"))
        return QStringLiteral("Liberation Mono");
    if (!name.isEmpty() && QFontDatabase::hasFamily(name))
        return name;
    return QStringLiteral("Liberation Serif");
}

int emSize(const QFont& font)
{
    // A font sized in points has a pixelSize of -1, so its size is then taken from the font that
    // Qt resolves.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return std::max(1, QFontInfo(font).pixelSize());
}

QFont createFont(const QString& face, int height, int weight, bool italic, bool underline)
{
    const QString family = resolveFace(face);
    QFont font(family);
    font.setStyleHint(family.contains(u"Sans") ? QFont::SansSerif : QFont::Serif,
                      QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    // Zero or less means normal weight; other values are held to the range QFont accepts, so 1000
    // becomes 900.
    const int w = weight <= 0 ? 400 : std::clamp(weight, 100, 900);
    font.setWeight(static_cast<QFont::Weight>(w));
    font.setItalic(italic);
    font.setUnderline(underline);

    int em = 0;
    // A negative height is the em size itself, a positive one the height of the cell, and zero
    // asks for a cell of 16.
    if (height < 0) {
        em = -height;
    } else {
        const int cell = height > 0 ? height : 16;
        // The font has no final size yet; that does no harm, since the lookup sets its own size on
        // a copy.
        const Reference& ref = reference(font);
        // The whole em size nearest to the exact one whose rounded cell height is the one
        // asked for; where none is, the larger one whose cell is not taller.
        const auto cellAt = [&ref](int size) {
            // Ascent and descent are rounded separately, as textMetrics does it, so that a match
            // here is also the height reported there.
            return std::lround(ref.ascent * size) + std::lround(ref.descent * size);
        };
        const double exact = cell / (ref.ascent + ref.descent);
        // With ratios 0.9 and 0.2 and a cell of 16, exact is 14.55. The nearest size, 15, gives 14
        // + 3 = 17; the size below, 14, gives 13 + 3 = 16 and is taken.
        const int nearest = std::max(1, static_cast<int>(std::lround(exact)));
        const int below = std::max(1, static_cast<int>(std::floor(exact)));
        const int above = std::max(1, static_cast<int>(std::ceil(exact)));
        if (cellAt(nearest) == cell)
            em = nearest;
        else if (cellAt(below) == cell)
            em = below;
        else if (cellAt(above) == cell)
            em = above;
        else
            em = cellAt(above) < cell ? above : below;
    }
    font.setPixelSize(std::max(1, em));
    return font;
}

FontMetrics textMetrics(const QFont& font)
{
    const Reference& ref = reference(font);
    const double em = emSize(font);
    FontMetrics m;
    m.ascent = static_cast<int>(std::lround(ref.ascent * em));
    m.descent = static_cast<int>(std::lround(ref.descent * em));
    // The sum of the two rounded parts, not a rounded sum: at em 14 with ratios 0.9 and 0.2 it is
    // 13 + 3 = 16, with an internal leading of 2.
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - static_cast<int>(em));
    m.externalLeading = static_cast<int>(std::lround(ref.leading * em));
    m.averageCharWidth = static_cast<int>(std::lround(ref.averageCharWidth * em));
    return m;
}

FontMetrics textMetrics(const QPainter& painter)
{
    return textMetrics(painter.font());
}

namespace {

// Without kerning or ligatures a run is as wide as its characters added up, as the classic
// text calls measure it.
double referenceWidth(Reference& ref, QStringView text, double sum = 0)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t ch = text[i].unicode();
        // A surrogate pair is measured as one character; half a pair standing alone is measured by
        // itself.
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        sum += ref.advance(ch);
    }
    return sum;
}

} // namespace

double textExtentF(const QFont& font, const QString& text)
{
    if (text.isEmpty())
        return 0;
    return referenceWidth(reference(font), text) * emSize(font) / kReferenceEm;
}

// The scale and metrics are fixed here, so later changes to the font do not reach this object. The
// reference entry belongs to the cache.
TextMeasure::TextMeasure(const QFont& font)
    : m_reference(&reference(font)), m_scale(double(emSize(font)) / kReferenceEm),
      m_metrics(textMetrics(font))
{
}

double TextMeasure::widthF(QStringView text) const
{
    return referenceWidth(*static_cast<Reference*>(m_reference), text) * m_scale;
}

int TextMeasure::width(QStringView text) const
{
    return static_cast<int>(std::lround(widthF(text)));
}

// The sum is in reference units, not pixels. Starting from the earlier sum adds the advances in
// the same order as one pass over the whole text, so the result is the same, provided no surrogate
// pair is split between pieces.
double TextMeasure::addAdvances(double sum, QStringView piece) const
{
    return referenceWidth(*static_cast<Reference*>(m_reference), piece, sum);
}

// Rounds the total once. At em 16, two pieces of 450 units make 900 / 128 = 7.03, so 7 pixels;
// rounded singly they would be 4 + 4 = 8.
int TextMeasure::widthOfSum(double sum) const
{
    return static_cast<int>(std::lround(sum * m_scale));
}

int textExtent(const QFont& font, const QString& text)
{
    return static_cast<int>(std::lround(textExtentF(font, text)));
}

int textExtent(const QPainter& painter, const QString& text)
{
    return textExtent(painter.font(), text);
}

} // namespace tessutil
