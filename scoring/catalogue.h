#pragma once
// The scale catalogue: the one order of the scales in every per-scale array, report table
// and export column group, with the codes that key the norm table.

constexpr int kScaleCount = 28;

enum ScaleIndex : int {
    ScaleV = 0,
    ScaleX,
    ScaleY,
    ScaleZ,
    Scale1,
    Scale2A,
    Scale2B,
    Scale3,
    Scale4,
    Scale5,
    Scale6A,
    Scale6B,
    Scale7,
    Scale8A,
    Scale8B,
    ScaleS,
    ScaleC,
    ScaleP,
    ScaleA,
    ScaleH,
    ScaleN,
    ScaleD,
    ScaleB,
    ScaleT,
    ScaleR,
    ScaleSS,
    ScaleCC,
    ScalePP,
};

// The first and last index of the clinical scales that the adjustments work on.
constexpr int kFirstClinicalScale = Scale1;
constexpr int kLastPersonalityScale = Scale8B; // 1..8B: clinical personality patterns
constexpr int kLastClinicalScale = ScalePP;

enum ScaleGroup : int {
    GroupValidity,          // V, X, Y, Z
    GroupPersonality,       // 1..8B
    GroupSeverePersonality, // S, C, P
    GroupModerateSyndrome,  // A..R
    GroupSevereSyndrome,    // SS, CC, PP
};

struct ScaleInfo {
    const char* code; // spelled exactly as in NORMER.DELSKALA and the export columns
    int shortNameId;  // test library string (0: none)
    int longNameId;   // test library string, the name with the code (A, D also 809, 810)
    ScaleGroup group;
};

extern const ScaleInfo kScales[kScaleCount];

inline const char* scaleCode(int index)
{
    return kScales[index].code;
}

// The index of a scale code, or -1.
int scaleIndexOf(const char* code);
