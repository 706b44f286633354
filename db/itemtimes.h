#pragma once
// The response times of one test as values: what the run's clock measures, the recovery file
// keeps and RESPONSETIMES stores (responsetimes.h).

#include "records.h"

#include <algorithm>
#include <array>

// One item's time; milliseconds -1 when the item has none.
struct ItemTime {
    int milliseconds = -1;
    int changes = 0;
    bool timed() const { return milliseconds >= 0; }
    bool operator==(const ItemTime&) const = default;
};

// The times of one test, item i at index i (1..175).
struct ResponseTimes {
    std::array<ItemTime, kAnswerLength> items{};
    // The number of items with a time.
    int count() const
    {
        return int(std::count_if(items.begin() + 1, items.end(),
                                 [](const ItemTime& t) { return t.timed(); }));
    }
    bool empty() const { return count() == 0; }
    bool operator==(const ResponseTimes&) const = default;
};
