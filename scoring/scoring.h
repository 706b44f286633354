#pragma once
// The scoring of one answer string: raw scores and omissions, the disclosure score X, base
// rates through the norm table NORMER, the four base-rate adjustments, the highest
// personality scale, the flat-profile flag, and the validity rules the reports apply.
//
// The same component is linked into the test library and the program; each passes its own
// ScoringContext, so the two differ only in who shows a failed norm lookup.

#include "content.h"
#include "scorerecord.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <sql.h>

// What the scoring needs from the deliverable that runs it: the shared connection and the
// two ways a failed norm lookup is reported (message boxes in the test library and the
// program, lines on standard error in the installation tool).
struct ScoringContext {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // The name of a failed fetch result ("SQL_NO_DATA", "SQL_ERROR", "SQL_INVALID_HANDLE",
    // "SQL_STILL_EXECUTING"), for the scale with that code.
    std::function<void(const char* scaleCode, const QString& resultName)> showFetchResult;
    // The database error box for the statement (its first diagnostic, or the deliverable's
    // text for a failure the driver does not describe); SQL_NULL_HSTMT when no statement
    // could be allocated.
    std::function<void(const char* scaleCode, SQLHSTMT stmt)> showDbError;
};

// A norm lookup: the BR for (scale index, raw score, SEX), or kNoNormValue.
using NormLookup = std::function<int(int scale, int raw, int sex)>;

constexpr int kNoNormValue = -9;

// Scores the answer string (position n holds item n, position 0 is not read; a missing
// position counts nowhere) for SEX and inpatient status into `record`. Always 1.
int DoScoreTest(ScoreRecord& record, QByteArrayView answers, int sex, int inpatientStatus,
                const ScoringContext& context);

// The same run with the base rates read through `lookup` instead of the database.
int scoreWithLookup(ScoreRecord& record, QByteArrayView answers, int sex, int inpatientStatus,
                    const NormLookup& lookup);

// Raw scores and omissions of every scale but X, and iTotalOmissions.
void DoRawScores(ScoreRecord& record, QByteArrayView answers);
// The disclosure raw score X from the raw scores of 1..8B (5 counted two thirds), rounded.
int rawScoreX(const ScoreRecord& record);

// iBR_value 1..27 and iUnadjustedBR_value 4..27 (entries whose lookup fails keep their 0).
void DoBaseRates(ScoreRecord& record, int sex, const ScoringContext& context);
void baseRatesWithLookup(ScoreRecord& record, int sex, const NormLookup& lookup);
// One statement on the shared connection; the BR, or kNoNormValue after the failure boxes.
int DoNormLookup(const char* scaleCode, int raw, int sex, const ScoringContext& context);
// The built-in conversion of X: 0..100.
int DoBaseRateX(int xRaw);

// The four adjustments, in this order.
void DoAdjustDisclosure(ScoreRecord& record, int xRaw);
void DoAdjustAD(ScoreRecord& record, int inpatientStatus);
void DoAdjustInpatient(ScoreRecord& record, int inpatientStatus);
void DoAdjustDenial(ScoreRecord& record); // ends with DoHighestPersonalityScale
int DoClampBR(int br);

// The disclosure amounts for an X raw score (1..8B, S..PP).
DisclosureRow disclosureAmounts(int xRaw);

// The anxiety/dysthymia tables of one inpatient status: (upper bound, amount) rows in
// ascending order; the first row only bounds the values that get no amount.
struct ADTableSet {
    const BoundRow* ia2B8BC;
    int rows2B8BC;
    const BoundRow* ia2AS;
    int rows2AS;
    bool outpatient; // values of 80 or more give -15 and -10 without a lookup
};
const ADTableSet& adTableSet(int inpatientStatus);
// The amount of an A/D value under the set: true with *amount when a row gives one.
bool adAmount2B8BC(const ADTableSet& set, int adValue, int* amount);
bool adAmount2AS(const ADTableSet& set, int adValue, int* amount);

// 1..11: the clinical personality pattern with the highest final BR; ties go to the first
// of 2B, 6A, 8B, 6B, 2A, 8A, 7, 4, 5, 3, 1.
int DoHighestPersonalityScale(const ScoreRecord& record);
// 1 when no final BR of X..PP is 60 or more.
int DoFlatProfile(const ScoreRecord& record);

// The validity rules over one scoring. They change no score: an invalid test is still
// scored, shown and exported in full.
enum class Verdict { Valid, Doubtful, Invalid };
struct ValidityRemarks {
    bool tooManyOmissions = false;     // iTotalOmissions > 11: invalid
    bool validityInvalid = false;      // V >= 2: invalid
    bool validityDoubtful = false;     // V = 1: doubtful
    bool disclosureOutOfRange = false; // X raw < 34 or > 178: invalid
    bool flatProfile = false;          // iFlatProfile = 1: invalid
    bool cautionY = false;             // final BR of Y > 75: a caution only
    bool cautionZ = false;             // final BR of Z > 75: a caution only
    Verdict verdict = Verdict::Valid;
};
ValidityRemarks judgeValidity(const ScoreRecord& record);
