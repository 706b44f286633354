/*
 * Builds one tab-separated line per scored test and the header that names its columns. The header
 * and the row run through the same blocks from the same starting scales, so a column added or
 * moved in one must change in the other too. The numbers are copied from the score record, while
 * the verdict and its reasons are derived from it by judgeValidity.
 */
#include "scorecolumns.h"

#include "catalogue.h"
#include "exportfile.h"
#include "scoring.h"

using exportfile::appendNumber;

std::string scoreHeaderLine()
{
    std::string line = "ID\tiTotalOmissions\t";
    auto perScale = [&line](const char* prefix, int first) {
        for (int scale = first; scale < kScaleCount; ++scale) {
            line += prefix;
            line += scaleCode(scale);
            line += '\t';
        }
    };
    perScale("iRaw_", ScaleV);
    perScale("iOmissions_", ScaleV);
    // Entries 0 to 3 have no unadjusted base rate and entry 0 has no final one, so these blocks
    // start later.
    perScale("iUnadjustedBR_", kFirstClinicalScale);
    perScale("iBR_", ScaleX);
    line += "iDisclosureAdj1to8B\tiDisclosureAdjSToPP\tiADValue\tiADAdj2B8BC\tiADAdj2AS\t"
            "iDenial4\tiDenial5\tiDenial7\tiDenialApplied\tiHighestPersonalityScale\t"
            "iFlatProfile\tVALIDITY\tVALIDITY_REASONS";
    return line;
}

void appendScoreLine(std::string& out, int id, const ScoreRecord& r)
{
    appendNumber(out, id);
    appendNumber(out, r.iTotalOmissions);
    auto perScale = [&out](const int32_t* values, int first) {
        for (int scale = first; scale < kScaleCount; ++scale)
            appendNumber(out, values[scale]);
    };
    perScale(r.iRaw, ScaleV);
    perScale(r.iOmissions, ScaleV);
    perScale(r.iUnadjustedBR_value, kFirstClinicalScale);
    perScale(r.iBR_value, ScaleX);
    for (int v : {r.iDisclosureAdj1to8B, r.iDisclosureAdjSToPP, r.iADValue, r.iADAdj2B8BC,
                  r.iADAdj2AS, r.iDenial4, r.iDenial5, r.iDenial7, r.iDenialApplied,
                  r.iHighestPersonalityScale, r.iFlatProfile})
        appendNumber(out, v);

    // The verdict and the reasons that apply ("-" when none), cautions included.
    const ValidityRemarks v = judgeValidity(r);
    out += v.verdict == Verdict::Invalid    ? "invalid"
           : v.verdict == Verdict::Doubtful ? "doubtful"
                                            : "valid";
    out += '\t';
    // The text may already hold other columns, so a comma is due only once something stands after
    // this mark: 12 omissions with V at 1 gives "omissions>11,V=1".
    const size_t start = out.size();
    auto reason = [&out, start](const char* text) {
        if (out.size() > start)
            out += ',';
        out += text;
    };
    if (v.tooManyOmissions)
        reason("omissions>11");
    if (v.validityInvalid)
        reason("V>=2");
    if (v.validityDoubtful)
        reason("V=1");
    // The flag is set only below 34 or above 178, so failing the first test here means X is above
    // 178.
    if (v.disclosureOutOfRange)
        reason(r.iRaw[ScaleX] < 34 ? "X<34" : "X>178");
    if (v.flatProfile)
        reason("flat-profile");
    if (v.cautionY)
        reason("caution:Y>75");
    if (v.cautionZ)
        reason("caution:Z>75");
    if (out.size() == start)
        out += '-';
}
