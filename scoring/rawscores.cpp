// Raw scores, omissions and the disclosure score X.
#include "scoring.h"

#include "tessutil.h"

#include <array>
#include <vector>

namespace {

constexpr int kItems = 175;

// The key turned around: for every item, the lists it stands on. An item counts once per
// list (the scan of a list stops at its first match), so an entry repeated within one list
// is taken once. Built from the key the first time it is needed.
struct Membership {
    int scale;
    char keyed;
    int weight;
};
struct ItemIndex {
    std::array<int, kItems + 2> first{}; // entries of item n: first[n] .. first[n+1]-1
    std::vector<Membership> entries;
};

const ItemIndex& itemIndex()
{
    static const ItemIndex index = [] {
        std::array<std::vector<Membership>, kItems + 1> perItem;
        for (int l = 0; l < content::kKeyListCount; ++l) {
            const KeyList& list = content::kKeyLists[l];
            for (int i = 0; i < list.count; ++i) {
                const int item = list.items[i];
                if (item < 1 || item > kItems)
                    continue;
                bool earlier = false;
                for (int j = 0; j < i && !earlier; ++j)
                    earlier = list.items[j] == item;
                if (!earlier)
                    perItem[item].push_back({list.scale, list.keyed, list.weight});
            }
        }
        ItemIndex built;
        for (int n = 1; n <= kItems; ++n) {
            built.first[n] = static_cast<int>(built.entries.size());
            built.entries.insert(built.entries.end(), perItem[n].begin(), perItem[n].end());
        }
        built.first[kItems + 1] = static_cast<int>(built.entries.size());
        return built;
    }();
    return index;
}

} // namespace

void DoRawScores(ScoreRecord& record, QByteArrayView answers)
{
    const ItemIndex& index = itemIndex();
    for (int n = 1; n <= kItems; ++n) {
        // '1' true, '2' false, '9' omitted; any other character counts nowhere.
        const char a = n < answers.size() ? answers[n] : '\0';
        const bool omitted = a == '9';
        if (omitted)
            ++record.iTotalOmissions;
        for (int e = index.first[n]; e < index.first[n + 1]; ++e) {
            const Membership& m = index.entries[e];
            if (a == m.keyed)
                record.iRaw[m.scale] += m.weight;
            if (omitted)
                ++record.iOmissions[m.scale];
        }
    }
}

int rawScoreX(const ScoreRecord& r)
{
    // Two thirds of scale 5 leave a fraction of 0, 1/3 or 2/3, so the rounding never meets
    // a half: a third rounds down, two thirds round up.
    const double x = r.iRaw[Scale1] + r.iRaw[Scale2A] + r.iRaw[Scale2B] + r.iRaw[Scale3] +
                     r.iRaw[Scale4] + 2.0 * r.iRaw[Scale5] / 3.0 + r.iRaw[Scale6A] +
                     r.iRaw[Scale6B] + r.iRaw[Scale7] + r.iRaw[Scale8A] + r.iRaw[Scale8B];
    return cDoRound(x);
}
