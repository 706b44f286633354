#include "scaledetailsection.h"

#include "content.h"
#include "fonts.h"
#include "qstrings.h"
#include "reportcontext.h"
#include "reportframe.h"
#include "reportitems.h"
#include "textout.h"

#include <QPainter>
#include <algorithm>
#include <utility>

namespace {

enum DetailText : int {
    TxtNoPrototypical = 185, // "Ingen prototypiske svar er markerede på denne skala."
    TxtRaw = 745,            // "Råscore"
    TxtFinalBR = 750,        // "Endelig base rate score"
    TxtUnanswered = 781,     // "Antal ubesvarede"
    TxtDisclosureAdj = 782,  // "Justering for Åbenhed"
    TxtNoteStar = 786,       // "(*) Bemærk: Endelig base rate score > 74."
    TxtNoteTwoStars = 787,   // "(**) Bemærk: Endelig base rate score > 84."
    TxtInpatientAdj = 788,
    TxtPrototypical = 789, // "Prototypiske svar:"  // "Justering for indlæggelse"
    TxtADAdj = 790,        // "Justering for Angst/dysthymi (A/D)"
    TxtDenialAdj = 792,    // Justering ved "fornægtelser og klager"
    TxtBaseRate = 814,     // "Base rate score"
};

constexpr int kSection4[] = {Scale1,  Scale2A, Scale2B, Scale3,  Scale4, Scale5,
                             Scale6A, Scale6B, Scale7,  Scale8A, Scale8B};
constexpr int kSection5[] = {ScaleS, ScaleC, ScaleP};
constexpr int kSection6[] = {ScaleA, ScaleH, ScaleN, ScaleD, ScaleB, ScaleT, ScaleR};
constexpr int kSection7[] = {ScaleSS, ScaleCC, ScalePP};

QString number(int value)
{
    return QString::number(value);
}

// Column 4: the disclosure adjustment of the section's scales.
QString disclosureValue(int section, const ScoreRecord& r)
{
    switch (section) {
    case 4:
        return amountOrNo(r.iDisclosureAdj1to8B);
    case 6:
        return amountOrNo(r.iDisclosureAdjSToPP);
    default: // 5 and 7 show the amount, 0 included
        return number(r.iDisclosureAdjSToPP);
    }
}

// Column 5: the adjustment that only some scales have (heading 0: none).
std::pair<int, QString> fifthColumn(int scale, const ScoreRecord& r, int inpatientStatus)
{
    const QString no = noText();
    const InpatientAmounts inpatient = inpatientAmounts(inpatientStatus);
    const auto ad = [&](int amount) {
        return std::pair{TxtADAdj, r.iADValue < 1 ? no : number(amount)};
    };
    const auto denial = [&](int flag) {
        return std::pair{TxtDenialAdj, flag == 1 ? number(kDenialAdjustment) : no};
    };
    const auto admitted = [&](int amount) {
        return std::pair{TxtInpatientAdj, amountOrNo(amount)};
    };
    switch (scale) {
    case Scale2A:
    case ScaleS:
        return ad(r.iADAdj2AS);
    case Scale2B:
    case Scale8B:
    case ScaleC:
        return ad(r.iADAdj2B8BC);
    case Scale4:
        return denial(r.iDenial4);
    case Scale5:
        return denial(r.iDenial5);
    case Scale7:
        return denial(r.iDenial7);
    case ScaleSS:
        return admitted(inpatient.ss);
    case ScaleCC:
        return admitted(inpatient.cc);
    case ScalePP:
        return admitted(inpatient.pp);
    default:
        return {0, QString()};
    }
}

} // namespace

int detailSectionCaptionId(int section)
{
    // "Kliniske personlighedsmønstre", "Svær personlighedspatologi", "Moderate kliniske
    // syndromer", "Svære kliniske syndromer".
    return section >= kFirstDetailSection && section <= kLastDetailSection ? 730 + section : 0;
}

std::span<const int> detailSectionScales(int section)
{
    switch (section) {
    case 4:
        return kSection4;
    case 5:
        return kSection5;
    case 6:
        return kSection6;
    case 7:
        return kSection7;
    default:
        return {};
    }
}

ScaleDetail scaleDetail(int section, int scale, const ScoreRecord& r, int inpatientStatus,
                        QByteArrayView answers)
{
    ScaleDetail d;
    d.scale = scale;
    d.titleId = kScales[scale].longNameId;
    const int finalBR = r.iBR_value[scale];
    if (finalBR >= 85) {
        d.stars = QStringLiteral("**");
        d.noteId = TxtNoteTwoStars;
    } else if (finalBR >= 75) {
        d.stars = QStringLiteral("*");
        d.noteId = TxtNoteStar;
    }

    // Heading and value boxes, x from the left margin.
    d.columns[0] = {TxtRaw, number(r.iRaw[scale]), 0, 150, 0, 60};
    d.columns[1] = {
        TxtUnanswered, number(r.iOmissions[scale]), 60, section == 7 ? 190 : 150, 60, 170};
    d.columns[2] = {TxtBaseRate, number(r.iUnadjustedBR_value[scale]), 170, 260, 170, 280};
    d.columns[3] = {TxtDisclosureAdj, disclosureValue(section, r), 280, 380, 280, 400};
    const auto [heading5, value5] = fifthColumn(scale, r, inpatientStatus); // none in section 6
    d.columns[4] = {heading5, value5, 400, 530, 400, 550};
    d.columns[5] = section == 6 ? DetailColumn{TxtFinalBR, number(finalBR), 400, 510, 400, 800}
                                : DetailColumn{TxtFinalBR, number(finalBR), 550, 660, 550, 800};

    if (const KeyList* list = prototypicalList(scale))
        d.prototypicalTrue = itemsAnsweredTrue(list->items, list->count, answers);
    return d;
}

bool detailBreaksAfterValues(int section, int y, bool moreFollows)
{
    return section == 4 && y > kDetailBreakAfterValues && moreFollows;
}

bool detailBreaksAfterItems(int y, bool moreFollows)
{
    return y > kDetailBreakAfterItems && moreFollows;
}

bool detailBreaksBeforeItem(int y)
{
    return y > kDetailItemBreakY;
}

namespace {

// The fonts and margins a detail section draws with, and the page breaks of a scale block.
struct DetailDrawing {
    DetailDrawing(ReportContext& c, int s)
        : ctx(c), section(s), captionFont(reportFont(c, 20)), titleFont(reportFont(c, 16, 700)),
          headingFont(reportFont(c, 16, 0, true)), valueFont(reportFont(c, 16)),
          noteFont(reportFont(c, 12, 700, true)), left(c.left), wide(c.left + 700),
          printer(c.printer()), caption(qStr(detailSectionCaptionId(s)))
    {
    }

    int newPage(int y) const { return continueOnNewPage(ctx, y, caption, captionFont, 650); }

    // A scale that runs on to a new page starts it again with its title and ", fortsat",
    // below the continued caption; returns the y below that title, 0 when no page could
    // be started.
    int continueScale(int y, const QString& title) const
    {
        y = newPage(y);
        if (y == 0 || !ctx.frame)
            return y;
        return writeParagraph(ctx, titleFont, y, title + qStr(StrContinued), left, 650);
    }

    // The title with its stars right after the title's text, the headings, the values below
    // the lowest heading and the note; the y below them.
    int values(const ScaleDetail& d, const QString& title, int y) const
    {
        const int y1 = writeParagraph(ctx, titleFont, y, title, left, 650);
        if (!d.stars.isEmpty())
            tessutil::textOutAt(ctx.dc, left + tessutil::textExtent(titleFont, title), y, d.stars);
        int y2 = y1 + 5;
        for (const DetailColumn& c : d.columns)
            if (c.headingId)
                y2 = std::max(y2, writeParagraph(ctx, headingFont, y1 + 5, qStr(c.headingId),
                                                 left + c.headingLeft, left + c.headingRight));
        int y3 = y2;
        for (const DetailColumn& c : d.columns)
            if (c.headingId)
                y3 = std::max(y3, writeParagraph(ctx, valueFont, y2, c.value, left + c.valueLeft,
                                                 left + c.valueRight));
        if (d.noteId)
            y3 = writeParagraph(ctx, noteFont, y3 + 5, qStr(d.noteId), left, wide);
        return y3;
    }

    // The prototypical items answered true, each number followed by its text, from y; the y
    // below them, 0 when a page could not be started.
    int items(const ScaleDetail& d, const QString& title, int y) const
    {
        int y4 = writeParagraph(ctx, headingFont, y, qStr(TxtPrototypical), left, wide);
        for (int item : d.prototypicalTrue) {
            if (printer && detailBreaksBeforeItem(y4)) {
                y4 = continueScale(y4, title);
                if (y4 == 0)
                    return 0;
            }
            ctx.painter().setFont(valueFont);
            const QString number = QStringLiteral("%1.").arg(item);
            tessutil::textOutAt(ctx.dc, left, y4, number);
            y4 = writeParagraph(ctx, valueFont, y4, qStr(item),
                                left + tessutil::textExtent(valueFont, number) + 2, wide);
        }
        if (d.prototypicalTrue.isEmpty())
            y4 = writeParagraph(ctx, valueFont, y4, qStr(TxtNoPrototypical), left, wide);
        return y4;
    }

    ReportContext& ctx;
    int section;
    QFont captionFont, titleFont, headingFont, valueFont, noteFont;
    int left, wide;
    bool printer;
    QString caption;
};

} // namespace

int DoScaleDetailSection(ReportContext& ctx, int section, int top)
{
    PainterScope scope(ctx.dc);
    const DetailDrawing draw(ctx, section);
    int y = writeParagraph(ctx, draw.captionFont, top + 20, draw.caption, draw.left, 650) + 20;
    const std::span<const int> scales = detailSectionScales(section);
    for (std::size_t k = 0; k < scales.size(); ++k) {
        const bool more = k + 1 < scales.size();
        const ScaleDetail d =
            scaleDetail(section, scales[k], ctx.scores, ctx.person.inpatientStatus, ctx.answers);
        const QString title = qStr(d.titleId);
        int y3 = draw.values(d, title, y);
        if (draw.printer && detailBreaksAfterValues(section, y3, more)) {
            y3 = draw.continueScale(y3, title);
            if (y3 == 0)
                return 0;
        }
        const int y4 = draw.items(d, title, y3 + 10);
        if (y4 == 0)
            return 0;
        y = y4 + 30;
        if (draw.printer && detailBreaksAfterItems(y, more)) {
            y = draw.newPage(y);
            if (y == 0)
                return 0;
        }
    }
    return draw.printer ? y : (y - top - 24) / kScrollLine;
}

int personalityPatternSection(ReportContext& ctx, int top)
{
    return DoScaleDetailSection(ctx, 4, top);
}

int severePersonalitySection(ReportContext& ctx, int top)
{
    return DoScaleDetailSection(ctx, 5, top);
}

int moderateSyndromeSection(ReportContext& ctx, int top)
{
    return DoScaleDetailSection(ctx, 6, top);
}

int severeSyndromeSection(ReportContext& ctx, int top)
{
    return DoScaleDetailSection(ctx, 7, top);
}
