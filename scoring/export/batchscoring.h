#pragma once
// Scoring many tests from one reading of the norm table (the export, kestrin-admin score).
// The values are those of the per-test lookups. A missing norm value is looked up again by
// the per-test statement for the first test that misses one, so that test reports exactly
// as a single test's scoring does; later tests with a missing value are only counted, and
// the caller says once how many there were.

#include "normtable.h"
#include "scoring.h"

#include <QByteArrayView>

class BatchScorer {
  public:
    // Reads NORMER on the context's connection. A table that cannot be read leaves every
    // value missing, so the first test reports the failure through its own statements.
    // A context without the report callbacks scores without reporting.
    explicit BatchScorer(const ScoringContext& report);

    void score(ScoreRecord& record, QByteArrayView answers, int sex, int inpatientStatus);
    long testsWithFailedLookup() const { return m_failedTests; }

  private:
    ScoringContext m_report;
    NormTable m_norms;
    NormLookup m_lookup;
    long m_failedTests = 0;
    bool m_missed = false;
};
