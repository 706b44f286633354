// The whole scoring run.
#include "scoring.h"

int scoreWithLookup(ScoreRecord& record, QByteArrayView answers, int sex, int inpatientStatus,
                    const NormLookup& lookup)
{
    // DoRawScores adds to the counts it finds, so a reused record would otherwise carry the
    // previous test's scores into this one.
    record = ScoreRecord{};
    DoRawScores(record, answers);
    // X is summed from the finished raw scores and must be set before the base rates and the
    // disclosure adjustment use it.
    record.iRaw[ScaleX] = rawScoreX(record);
    baseRatesWithLookup(record, sex, lookup);
    DoAdjustDisclosure(record, record.iRaw[ScaleX]);
    DoAdjustAD(record, inpatientStatus);
    DoAdjustInpatient(record, inpatientStatus);
    DoAdjustDenial(record);
    // Judged last, because the adjustments above still change base rates.
    record.iFlatProfile = DoFlatProfile(record);
    return 1;
}

int DoScoreTest(ScoreRecord& record, QByteArrayView answers, int sex, int inpatientStatus,
                const ScoringContext& context)
{
    return scoreWithLookup(record, answers, sex, inpatientStatus,
                           [&context](int scale, int raw, int sexOfPerson) {
                               return DoNormLookup(scaleCode(scale), raw, sexOfPerson, context);
                           });
}
