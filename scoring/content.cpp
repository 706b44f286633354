/*
 * Gives bounds-checked access to the compiled test content, with an index by scale for the
 * prototypical lists.
 */
#include "content.h"

#include "catalogue.h"

#include <array>
#include <cstring>

const KeyList* prototypicalList(int scale)
{
    // Built once, at the first call, and only read afterwards.
    static const std::array<const KeyList*, kScaleCount> lists = [] {
        std::array<const KeyList*, kScaleCount> found{};
        for (int i = 0; i < content::kKeyListCount; ++i) {
            const KeyList& list = content::kKeyLists[i];
            // The last underscore starts the kind: "S_2A_PR" gives "_PR", while "S_2A_IPR" gives
            // "_IPR" and is passed over. The first match for a scale wins.
            const char* kind = std::strrchr(list.name, '_');
            if (list.scale >= kFirstClinicalScale && kind && std::strcmp(kind, "_PR") == 0 &&
                !found[list.scale])
                found[list.scale] = &list;
        }
        return found;
    }();
    return scale >= 0 && scale < kScaleCount ? lists[scale] : nullptr;
}

int prototypicalItemCount(int scale)
{
    const KeyList* list = prototypicalList(scale);
    return list ? list->count : 0;
}

const ItemList* noteworthyList(int category)
{
    if (category < 1 || category > content::kNoteworthyListCount)
        return nullptr;
    return &content::kNoteworthyLists[category - 1];
}
