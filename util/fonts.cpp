#include "fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <cmath>

namespace tessutil {

QString resolveFace(const QString& face)
{
    if (face == u"Arial" || face == u"MS Sans Serif")
        return QStringLiteral("Liberation Sans");
    if (face == u"Times New Roman")
        return QStringLiteral("Liberation Serif");
    return QStringLiteral("Liberation Serif");
}

// Cell height per pixel size of a face, measured once.
static double cellRatio(const QString& family)
{
    static QHash<QString, double> ratios;
    auto it = ratios.find(family);
    if (it != ratios.end())
        return *it;
    QFont probe(family);
    probe.setPixelSize(1000);
    const QFontMetricsF fm(probe);
    const double ratio = (fm.ascent() + fm.descent()) / 1000.0;
    ratios.insert(family, ratio > 0 ? ratio : 1.0);
    return ratios.value(family);
}

QFont createFont(const QString& face, int height, int weight, bool italic, bool underline)
{
    const QString family = resolveFace(face);
    QFont font(family);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setHintingPreference(QFont::PreferNoHinting);
    const int cell = std::abs(height) > 0 ? std::abs(height) : 16;
    font.setPixelSize(qMax(1, static_cast<int>(std::lround(cell / cellRatio(family)))));
    if (weight >= 600)
        font.setWeight(QFont::Bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

} // namespace tessutil
