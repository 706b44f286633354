#pragma once
// All results of one scoring. Written only by the scoring; read by the result page, the
// reports and the export; never stored (every display scores the stored answers again).

#include "catalogue.h"

#include <cstdint>

struct ScoreRecord {
    int32_t iTotalOmissions = 0;                   // items of the 175 answered '9'
    int32_t iRaw[kScaleCount] = {};                // entry 0: validity score V; entry 1: X
    int32_t iOmissions[kScaleCount] = {};          // items of the scale answered '9'; X always 0
    int32_t iUnadjustedBR_value[kScaleCount] = {}; // 4..27: straight from the norm table
    int32_t iBR_value[kScaleCount] = {};           // 1..27: final base rates
    int32_t iDisclosureAdj1to8B = 0;               // +20..-20, 0 = none
    int32_t iDisclosureAdjSToPP = 0;               // +10..-11
    int32_t iADValue = 0;                          // anxiety/dysthymia value
    int32_t iADAdj2B8BC = 0;                       // 0 or negative
    int32_t iADAdj2AS = 0;                         // 0 or negative
    int32_t iDenial4 = 0;
    int32_t iDenial5 = 0;
    int32_t iDenial7 = 0;
    int32_t iDenialApplied = 0;
    int32_t iHighestPersonalityScale = 0; // 1..11 = 1, 2A, 2B, 3, 4, 5, 6A, 6B, 7, 8A, 8B
    int32_t iFlatProfile = 0;

    bool operator==(const ScoreRecord&) const = default;
};

// The inpatient adjustment amounts for SS, CC and PP (constants; the adjustment report prints
// them): status 2 (less than one week) +6, +10, +4; status 3 (1-4 weeks) +4, +8, +2; other
// statuses none.
struct InpatientAmounts {
    int ss = 0, cc = 0, pp = 0;
};
InpatientAmounts inpatientAmounts(int inpatientStatus);
