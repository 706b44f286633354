#include "scaledetailsection.h"

#include "content.h"
#include "qstrings.h"
#include "reportitems.h"

namespace {

enum DetailText : int {
    TxtRaw = 745,           // "Råscore"
    TxtFinalBR = 750,       // "Endelig base rate score"
    TxtUnanswered = 781,    // "Antal ubesvarede"
    TxtDisclosureAdj = 782, // "Justering for Åbenhed"
    TxtNoteStar = 786,      // "(*) Bemærk: Endelig base rate score > 74."
    TxtNoteTwoStars = 787,  // "(**) Bemærk: Endelig base rate score > 84."
    TxtInpatientAdj = 788,  // "Justering for indlæggelse"
    TxtADAdj = 790,         // "Justering for Angst/dysthymi (A/D)"
    TxtDenialAdj = 792,     // Justering ved "fornægtelser og klager"
    TxtBaseRate = 814,      // "Base rate score"
    TxtNo = 5401,           // "Nej"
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
        return r.iDisclosureAdj1to8B ? number(r.iDisclosureAdj1to8B) : qStr(TxtNo);
    case 6:
        return r.iDisclosureAdjSToPP ? number(r.iDisclosureAdjSToPP) : qStr(TxtNo);
    default: // 5 and 7 show the amount, 0 included
        return number(r.iDisclosureAdjSToPP);
    }
}

// Column 5: the adjustment that only some scales have.
void fifthColumn(int scale, const ScoreRecord& r, int inpatientStatus, DetailColumn& c)
{
    const QString no = qStr(TxtNo);
    const InpatientAmounts inpatient = inpatientAmounts(inpatientStatus);
    const auto amount = [&no](int value) { return value ? number(value) : no; };
    const auto denial = [&](int flag) {
        return flag == 1 ? QString::number(kDenialAdjustment) : no;
    };
    switch (scale) {
    case Scale2A:
    case ScaleS:
        c.headingId = TxtADAdj;
        c.value = r.iADValue < 1 ? no : number(r.iADAdj2AS);
        break;
    case Scale2B:
    case Scale8B:
    case ScaleC:
        c.headingId = TxtADAdj;
        c.value = r.iADValue < 1 ? no : number(r.iADAdj2B8BC);
        break;
    case Scale4:
        c.headingId = TxtDenialAdj;
        c.value = denial(r.iDenial4);
        break;
    case Scale5:
        c.headingId = TxtDenialAdj;
        c.value = denial(r.iDenial5);
        break;
    case Scale7:
        c.headingId = TxtDenialAdj;
        c.value = denial(r.iDenial7);
        break;
    case ScaleSS:
        c.headingId = TxtInpatientAdj;
        c.value = amount(inpatient.ss);
        break;
    case ScaleCC:
        c.headingId = TxtInpatientAdj;
        c.value = amount(inpatient.cc);
        break;
    case ScalePP:
        c.headingId = TxtInpatientAdj;
        c.value = amount(inpatient.pp);
        break;
    default:
        break;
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
    d.columns[4] = {0, QString(), 400, 530, 400, 550};
    fifthColumn(scale, r, inpatientStatus, d.columns[4]); // none for the scales of section 6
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
