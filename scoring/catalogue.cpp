/*
 * Describes every scale in one constant table and finds a scale's index by searching that table
 * for its code.
 */
#include "catalogue.h"

#include <cstring>

// A row's position is its ScaleIndex, so the rows must stay in the order of the enum; swapping two
// rows would make scaleCode return the wrong code for both.
const ScaleInfo kScales[kScaleCount] = {
    {"V", 0, 744, GroupValidity},
    {"X", 401, 806, GroupValidity},
    {"Y", 402, 807, GroupValidity},
    {"Z", 403, 808, GroupValidity},
    {"1", 404, 631, GroupPersonality},
    {"2A", 405, 632, GroupPersonality},
    {"2B", 406, 633, GroupPersonality},
    {"3", 407, 634, GroupPersonality},
    {"4", 408, 635, GroupPersonality},
    {"5", 409, 636, GroupPersonality},
    {"6A", 410, 637, GroupPersonality},
    {"6B", 411, 638, GroupPersonality},
    {"7", 412, 639, GroupPersonality},
    {"8A", 413, 640, GroupPersonality},
    {"8B", 414, 641, GroupPersonality},
    {"S", 415, 642, GroupSeverePersonality},
    {"C", 416, 643, GroupSeverePersonality},
    {"P", 417, 644, GroupSeverePersonality},
    {"A", 418, 645, GroupModerateSyndrome},
    {"H", 419, 646, GroupModerateSyndrome},
    {"N", 420, 647, GroupModerateSyndrome},
    {"D", 421, 648, GroupModerateSyndrome},
    {"B", 422, 649, GroupModerateSyndrome},
    {"T", 423, 650, GroupModerateSyndrome},
    {"R", 424, 651, GroupModerateSyndrome},
    {"SS", 425, 652, GroupSevereSyndrome},
    {"CC", 426, 653, GroupSevereSyndrome},
    {"PP", 427, 654, GroupSevereSyndrome},
};

int scaleIndexOf(const char* code)
{
    // The comparison is exact, case included: "SS" is found, "ss" gives -1. The code must not be
    // null, because strcmp reads it.
    for (int i = 0; i < kScaleCount; ++i)
        if (std::strcmp(kScales[i].code, code) == 0)
            return i;
    return -1;
}
