#include "noteworthysection.h"

#include "content.h"
#include "reportitems.h"

QList<NoteworthyCategory> noteworthyCategories(QByteArrayView answers)
{
    // "Optaget af sit helbred" (177) to "Spiseforstyrrelser" (182).
    QList<NoteworthyCategory> categories;
    for (int category = 1; category <= kNoteworthyCategories; ++category) {
        NoteworthyCategory c;
        c.headingId = 176 + category;
        if (const ItemList* list = noteworthyList(category))
            c.items = itemsAnsweredTrue(list->items, list->count, answers);
        categories.append(c);
    }
    return categories;
}
