// Summary indicators and the validity rules.
#include "scoring.h"

int DoHighestPersonalityScale(const ScoreRecord& r)
{
    // iSortorderDefined: the scales in tie priority order with the code each stores.
    struct Entry {
        int scale;
        int code;
    };
    static const Entry order[] = {{Scale2B, 3}, {Scale6A, 7},  {Scale8B, 11}, {Scale6B, 8},
                                  {Scale2A, 2}, {Scale8A, 10}, {Scale7, 9},   {Scale4, 5},
                                  {Scale5, 6},  {Scale3, 4},   {Scale1, 1}};
    // The highest BR; among equal ones the first in priority order.
    const Entry* best = &order[0];
    for (const Entry& e : order)
        if (r.iBR_value[e.scale] > r.iBR_value[best->scale])
            best = &e;
    return best->code;
}

int DoFlatProfile(const ScoreRecord& r)
{
    for (int scale = ScaleX; scale < kScaleCount; ++scale)
        if (r.iBR_value[scale] >= 60)
            return 0;
    return 1;
}

ValidityRemarks judgeValidity(const ScoreRecord& r)
{
    ValidityRemarks v;
    const int validity = r.iRaw[ScaleV];
    const int x = r.iRaw[ScaleX];
    v.tooManyOmissions = r.iTotalOmissions > 11;
    v.validityInvalid = validity >= 2;
    v.validityDoubtful = validity == 1;
    v.disclosureOutOfRange = x < 34 || x > 178;
    v.flatProfile = r.iFlatProfile == 1;
    v.cautionY = r.iBR_value[ScaleY] > 75;
    v.cautionZ = r.iBR_value[ScaleZ] > 75;
    if (v.tooManyOmissions || v.validityInvalid || v.disclosureOutOfRange || v.flatProfile)
        v.verdict = Verdict::Invalid;
    else if (v.validityDoubtful)
        v.verdict = Verdict::Doubtful;
    return v;
}
