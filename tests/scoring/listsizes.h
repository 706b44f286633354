#pragma once
// The list sizes of the scoring key as the scale catalogue fixes them, independent of the
// content folder: what every key (placeholder or licensed) must have.

#include "catalogue.h"

#include <array>

struct ListSizes {
    int weight2True = 0; // S_code_PR
    int weight1True = 0; // S_code_IPR (S_V_R, S_Y_R, S_Z_R)
    int keyedFalse = 0;  // S_code_F
    int falseWeight = 0;
};

inline const std::array<ListSizes, kScaleCount>& expectedListSizes()
{
    static const std::array<ListSizes, kScaleCount> sizes = [] {
        std::array<ListSizes, kScaleCount> s{};
        s[ScaleV] = {0, 3, 0, 0};
        s[ScaleY] = {0, 10, 11, 1};
        s[ScaleZ] = {0, 33, 0, 0};
        s[Scale1] = {7, 7, 2, 1};
        s[Scale2A] = {8, 6, 2, 1};
        s[Scale2B] = {8, 7, 0, 0};
        s[Scale3] = {8, 7, 1, 1};
        s[Scale4] = {7, 0, 10, 1};
        s[Scale5] = {8, 6, 10, 1};
        s[Scale6A] = {7, 9, 1, 1};
        s[Scale6B] = {7, 13, 0, 0};
        s[Scale7] = {8, 0, 9, 1};
        s[Scale8A] = {9, 7, 0, 0};
        s[Scale8B] = {7, 8, 0, 0};
        s[ScaleS] = {9, 7, 0, 0};
        s[ScaleC] = {9, 7, 0, 0};
        s[ScaleP] = {9, 8, 0, 0};
        s[ScaleA] = {6, 8, 0, 0};
        s[ScaleH] = {5, 7, 0, 0};
        s[ScaleN] = {5, 8, 0, 0};
        s[ScaleD] = {6, 8, 0, 0};
        s[ScaleB] = {5, 9, 1, 2};
        s[ScaleT] = {6, 8, 0, 0};
        s[ScaleR] = {5, 11, 0, 0};
        s[ScaleSS] = {6, 11, 0, 0};
        s[ScaleCC] = {6, 11, 0, 0};
        s[ScalePP] = {4, 9, 0, 0};
        return s;
    }();
    return sizes;
}

inline int itemsOnScale(int scale)
{
    const ListSizes& s = expectedListSizes()[scale];
    return s.weight2True + s.weight1True + s.keyedFalse;
}

// Every item answered true: twice the weight-2 entries plus the weight-1 entries.
inline int allTrueRaw(int scale)
{
    const ListSizes& s = expectedListSizes()[scale];
    return 2 * s.weight2True + s.weight1True;
}

// The highest raw score the scale can reach.
inline int highestRaw(int scale)
{
    const ListSizes& s = expectedListSizes()[scale];
    return allTrueRaw(scale) + s.falseWeight * s.keyedFalse;
}
