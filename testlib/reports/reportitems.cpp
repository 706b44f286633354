#include "reportitems.h"

#include "records.h"

QList<int> itemsAnsweredTrue(const short* items, int count, QByteArrayView answers)
{
    QList<int> found;
    for (int i = 0; i < count; ++i) {
        const int item = items[i];
        if (item >= 1 && item <= kItemCount && item < answers.size() &&
            answers[item] == kAnswerTrue)
            found.append(item);
    }
    return found;
}
