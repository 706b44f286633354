/*
 * Answers questions about a DoubleKeying value without changing it. keyingsDiffer is the base: the
 * list, the searches and unsettled go through it, so they find nothing outside KeyingSettling.
 * consistentKeying checks a whole state together with the run's answers, including the string
 * lengths that the item lookups rely on.
 */
#include "doublekeying.h"

namespace {

bool answerString(const QByteArray& a)
{
    if (a.size() != kAnswerLength)
        return false;
    for (const char c : a)
        if (c != kAnswerTrue && c != kAnswerFalse && c != kAnswerNone)
            return false;
    return true;
}

bool flagString(const QByteArray& f)
{
    // Position 0 belongs to no item, so its flag must stay '0'.
    if (f.size() != kAnswerLength || f.at(0) != '0')
        return false;
    for (const char c : f)
        if (c != '0' && c != '1')
            return false;
    return true;
}

int around(int item)
{
    // Wraps into 1..kItemCount; adding kItemCount first keeps the remainder from going negative on
    // backward steps. With 175 items, 0 gives 175 and 176 gives 1.
    return (item - 1 + kItemCount) % kItemCount + 1;
}

} // namespace

bool keyingsDiffer(const DoubleKeying& k, int item)
{
    return k.stage == KeyingSettling && item >= 1 && item <= kItemCount && item < k.first.size() &&
           item < k.second.size() && k.first.at(item) != k.second.at(item);
}

QList<int> differingItems(const DoubleKeying& k)
{
    QList<int> items;
    for (int item = 1; item <= kItemCount; ++item)
        if (keyingsDiffer(k, item))
            items.append(item);
    return items;
}

bool unsettled(const DoubleKeying& k, int item)
{
    // The left test must come first: it limits item to 1..kItemCount before settled is indexed,
    // which needs a settled string of full length.
    return keyingsDiffer(k, item) && k.settled.at(item) != '1';
}

int nextUnsettled(const DoubleKeying& k, int item)
{
    for (int step = 1; step <= kItemCount; ++step)
        if (unsettled(k, around(item + step)))
            return around(item + step);
    return 0;
}

int nextDifference(const DoubleKeying& k, int item, int step)
{
    // Step -1 from item 1 tries the last item first and item 1 itself last.
    for (int n = 1; n <= kItemCount; ++n)
        if (keyingsDiffer(k, around(item + n * step)))
            return around(item + n * step);
    return 0;
}

bool consistentKeying(const DoubleKeying& k, const QByteArray& answers)
{
    switch (k.stage) {
    case KeyingOnce:
    case KeyingFirst:
        return k.first.isEmpty() && k.second.isEmpty() && k.settled.isEmpty();
    case KeyingSecond:
        return answerString(k.first) && k.second.isEmpty() && k.settled.isEmpty();
    case KeyingSettling:
        break;
    default:
        return false;
    }
    if (!answerString(k.first) || !answerString(k.second) || !flagString(k.settled) ||
        answers.size() != kAnswerLength)
        return false;
    for (int item = 1; item <= kItemCount; ++item) {
        const bool differ = k.first.at(item) != k.second.at(item);
        const bool settled = k.settled.at(item) == '1';
        if (!differ && (settled || answers.at(item) != k.first.at(item)))
            return false;
        if (differ && !settled && answers.at(item) != kAnswerNone)
            return false;
    }
    return true;
}
