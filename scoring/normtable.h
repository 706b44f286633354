#pragma once
// The whole norm table NORMER read in one statement, for scoring many tests at once and for
// checking the lookups of the scoring against the table itself. The scoring of a test reads
// its norms one lookup at a time (DoNormLookup); this is a second way in, not a replacement.

#include "catalogue.h"
#include "scoring.h"

#include <QString>
#include <sql.h>

struct NormTable {
    static constexpr int kColumns = 34;    // R0..R33
    int br[2][kScaleCount][kColumns] = {}; // [0] Men, [1] Women
    bool present[2][kScaleCount] = {};

    // The BR as DoNormLookup reads it: the Men rows for SEX 1, the Women rows otherwise;
    // kNoNormValue for a missing row, an empty cell or a raw score beyond R33.
    int lookup(int scale, int raw, int sex) const;
};

// Reads every row of NORMER; false with the driver's message in *error.
bool readNormTable(SQLHENV env, SQLHDBC dbc, NormTable* table, QString* error);
