#pragma once
// Double entry of a paper form as a value: the form is keyed twice, and each item where the
// two keyings differ is settled by the test leader, who chooses its right answer, before
// the run may be stored. A run starts keyed once or keyed twice (an installation setting)
// and stays so to its end, also when it is continued after an interruption.

#include "records.h"

#include <QByteArray>
#include <QList>

enum KeyingStage : int {
    KeyingOnce = 0,     // the form is keyed once
    KeyingFirst = 1,    // the first of two keyings
    KeyingSecond = 2,   // the second keying, the first one kept
    KeyingSettling = 3, // the two keyings differ: the differences are settled
};

// The answer strings below hold item i at position i, as the run's answers do.
struct DoubleKeying {
    int stage = KeyingOnce;
    QByteArray first;   // the first keying's answers, from the second keying on
    QByteArray second;  // the second keying's answers, while the differences are settled
    QByteArray settled; // while settling: '1' at each differing item already settled, else '0'

    bool operator==(const DoubleKeying&) const = default;
};

// Whether the two keyings differ at the item (only while settling).
bool keyingsDiffer(const DoubleKeying& k, int item);
// The items where the two keyings differ, in order (only while settling).
QList<int> differingItems(const DoubleKeying& k);
// Whether the item differs and has not been settled yet.
bool unsettled(const DoubleKeying& k, int item);
// The first unsettled item after `item` (around past 175 to 1, `item` itself last); 0 when
// every difference is settled.
int nextUnsettled(const DoubleKeying& k, int item);
// The next (step 1) or previous (step -1) differing item from `item`, around the form; 0
// when the keyings do not differ.
int nextDifference(const DoubleKeying& k, int item, int step);

// Whether the state is one that a run can be in with these answers: the strings present in
// the stage's form and no others, and while settling the answers equal to both keyings
// wherever the keyings agree, nothing settled where they agree, and an unsettled item
// unanswered.
bool consistentKeying(const DoubleKeying& k, const QByteArray& answers);
