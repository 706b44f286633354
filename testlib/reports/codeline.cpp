/*
 * Turns final base rate values into two lines of scale codes and draws them one below the other.
 * Each group of scales is sorted and rated by ranked, then appendLevel collects the codes of one
 * level and closes them with that level's marker. The result is a list of text pieces with an
 * underline flag each, so a line is built without a painter, and writePieces then sets the pieces
 * side by side.
 */
#include "codeline.h"

#include "drawing.h"
#include "qstrings.h"
#include "reportframe.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace {

enum CodeGroup { GroupP, GroupSP, GroupCS, GroupSS };

// The groups whose markers take the short forms ("-** ", "*//", "-*//").
bool shortMarkers(CodeGroup group)
{
    return group == GroupSP || group == GroupSS;
}

// A level without codes still gets a marker, led by a hyphen, so the levels stay countable along
// the line. Level 4 takes the default case; level 5 has no marker and is not passed in.
QString levelMarker(CodeGroup group, int level, bool hasCodes)
{
    switch (level) {
    case 1:
        if (hasCodes)
            return QStringLiteral("** ");
        return shortMarkers(group) ? QStringLiteral("-** ") : QStringLiteral(" -** ");
    case 2:
        if (shortMarkers(group))
            return hasCodes ? QStringLiteral("*//") : QStringLiteral("-*//");
        return hasCodes ? QStringLiteral("* ") : QStringLiteral("-* ");
    case 3:
        return hasCodes ? QStringLiteral("+ ") : QStringLiteral("-+ ");
    default:
        return hasCodes ? QStringLiteral("\" ") : QStringLiteral("-\" ");
    }
}

struct Ranked {
    int scale;
    int br;
    int level;
    bool underline;
};

// The group's scales from the highest final BR down, equal values in catalogue order, each
// marked for underlining when a neighbour in its level lies at most 1 away.
std::vector<Ranked> ranked(const ScoreRecord& scores, int first, int last)
{
    std::vector<Ranked> order;
    for (int scale = first; scale <= last; ++scale)
        order.push_back(
            {scale, scores.iBR_value[scale], codeLevel(scores.iBR_value[scale]), false});
    // The sort must be stable, since the comparison looks at br alone and equal values could
    // otherwise lose catalogue order. Descending order also keeps the differences below from going
    // negative.
    std::stable_sort(order.begin(), order.end(),
                     [](const Ranked& a, const Ranked& b) { return a.br > b.br; });
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        // With 86, 85 and 84 the first two are underlined, being 1 apart within level 1; 84 is
        // level 2 and gets no underline from 85.
        const bool next =
            i + 1 < n && order[i + 1].level == order[i].level && order[i].br - order[i + 1].br <= 1;
        const bool previous =
            i > 0 && order[i - 1].level == order[i].level && order[i - 1].br - order[i].br <= 1;
        order[i].underline = next || previous;
    }
    return order;
}

// The codes of the group in one level, then the level's marker.
void appendLevel(QList<CodePiece>& pieces, const std::vector<Ranked>& order, CodeGroup group,
                 int level)
{
    bool hasCodes = false;
    for (const Ranked& r : order) {
        if (r.level != level)
            continue;
        pieces.append({QString::fromLatin1(scaleCode(r.scale)), r.underline});
        hasCodes = true;
    }
    pieces.append({levelMarker(group, level, hasCodes), false});
}

} // namespace

int codeLevel(int br)
{
    if (br >= 85)
        return 1;
    if (br >= 75)
        return 2;
    if (br >= 60)
        return 3;
    if (br >= 35)
        return 4;
    return 5;
}

QList<CodePiece> personalityCodeLine(const ScoreRecord& scores)
{
    QList<CodePiece> pieces{{qStr(StrPersonalityCode), false}};
    const std::vector<Ranked> p = ranked(scores, Scale1, Scale8B);
    for (int level = 1; level <= 4; ++level)
        appendLevel(pieces, p, GroupP, level);
    // Scales under 35 follow the level 4 marker without one of their own; the "//" ends the group.
    for (const Ranked& r : p)
        if (r.level == 5)
            pieces.append({QString::fromLatin1(scaleCode(r.scale)), r.underline});
    pieces.append({QStringLiteral("//"), false});
    const std::vector<Ranked> sp = ranked(scores, ScaleS, ScaleP);
    appendLevel(pieces, sp, GroupSP, 1);
    appendLevel(pieces, sp, GroupSP, 2);
    return pieces;
}

QList<CodePiece> syndromeCodeLine(const ScoreRecord& scores)
{
    QList<CodePiece> pieces{{qStr(StrSyndromeCode), false}};
    // Only levels 1 and 2 are written for both groups here, so a scale below 75 does not appear in
    // this line.
    const std::vector<Ranked> cs = ranked(scores, ScaleA, ScaleR);
    appendLevel(pieces, cs, GroupCS, 1);
    appendLevel(pieces, cs, GroupCS, 2);
    pieces.append({QStringLiteral("//"), false});
    const std::vector<Ranked> ss = ranked(scores, ScaleSS, ScalePP);
    appendLevel(pieces, ss, GroupSS, 1);
    appendLevel(pieces, ss, GroupSS, 2);
    return pieces;
}

namespace {

void writePieces(tessutil::DeviceContext& dc, const QList<CodePiece>& pieces, int x, int y,
                 const QFont& plain, const QFont& underlined)
{
    for (const CodePiece& piece : pieces) {
        const QFont& font = piece.underline ? underlined : plain;
        dc.painter.setFont(font);
        tessutil::textOutAt(dc, x, y, piece.text);
        // Measured in the font just used for drawing, so that the next piece starts where this one
        // ends.
        x += tessutil::textExtent(font, piece.text);
    }
}

} // namespace

void DoCodeLine(tessutil::DeviceContext& dc, const ScoreRecord& scores, int x, int y,
                const QString& face)
{
    // Taken from the font the painter holds on entry, so it has to be read before writePieces
    // changes that font. It sets the line distance: a height of 16 puts the second line int(19.2)
    // = 19 lower.
    const int t = tessutil::textMetrics(dc.painter.font()).height;
    PainterScope scope(dc);
    tessutil::setTextAlign(dc, tessutil::TaLeft);
    const QFont plain = tessutil::createFont(face, 14);
    const QFont underlined = tessutil::createFont(face, 14, 0, false, true);
    writePieces(dc, personalityCodeLine(scores), x, y, plain, underlined);
    writePieces(dc, syndromeCodeLine(scores), x, y + int(t + 0.2 * t), plain, underlined);
}
