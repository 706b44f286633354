#pragma once
// The test content compiled into the scoring: the scoring key, the conversion table of the
// disclosure score X, the disclosure adjustment table and the noteworthy-answer lists. The
// tables come from the content folder (key.tsv, baserate_x.tsv, disclosure.tsv,
// noteworthy.tsv, normset.txt), which the build turns into content_tables.cpp; a licensed
// installation replaces the folder and rebuilds.

// One list of the scoring key: items of one scale with one keyed answer and one weight.
// Entries are item numbers 1..175; an entry 0 pads the list and matches no item.
struct KeyList {
    const char* name; // S_code_PR, S_code_IPR, S_code_F, S_V_R, S_Y_R, S_Y_F, S_Z_R
    int scale;        // scale index
    char keyed;       // '1' keyed true, '2' keyed false
    int weight;       // added to the raw score for the keyed answer
    const short* items;
    int count;
};

// A row of a lookup table: the value applies up to and including `bound`.
struct BoundRow {
    int bound;
    int value;
};

struct DisclosureRow {
    int bound;       // X raw upper bound
    int amount1to8B; // added to scales 1..8B
    int amountSToPP; // added to S, C, P, A..R, SS, CC, PP
};

struct ItemList {
    const char* name;
    const short* items;
    int count;
};

namespace content {
extern const KeyList kKeyLists[];
extern const int kKeyListCount;
extern const BoundRow iaBaseRateX[]; // (raw upper bound, BR), ascending
extern const int kBaseRateXRows;
extern const DisclosureRow kDisclosureTable[]; // ascending bounds
extern const int kDisclosureRows;
// iaOptaget, iaInterpersonel, iaEmotionel, iaPotentielt, iaMisbrugt, iaSpiseforstyrrelser.
extern const ItemList kNoteworthyLists[];
extern const int kNoteworthyListCount;
// The name of the norm set of the content (normset.txt), UTF-8; the database's norm rows are
// loaded from the same folder.
extern const char* const kNormSetName;
} // namespace content

// The prototypical items of a clinical scale (its list S_code_PR, keyed true with weight 2),
// in list order; nullptr for V, X, Y, Z and for a scale without such a list.
const KeyList* prototypicalList(int scale);
// iaNoPrototypicalItems: the number of entries of that list (0 without one).
int prototypicalItemCount(int scale);

// The noteworthy-answer list of a category 1..6 (nullptr outside 1..6).
const ItemList* noteworthyList(int category);
