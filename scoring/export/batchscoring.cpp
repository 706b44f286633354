/*
 * Scores tests against a norm table held in memory and falls back to database lookups until one
 * test has failed.
 */
#include "batchscoring.h"

BatchScorer::BatchScorer(const ScoringContext& report) : m_report(report)
{
    // A caller without a way to report a failed lookup still scores; the lookup runs silent.
    if (!m_report.showFetchResult)
        m_report.showFetchResult = [](const char*, const QString&) {};
    if (!m_report.showDbError)
        m_report.showDbError = [](const char*, SQLHSTMT) {};
    readNormTable(report.env, report.dbc, &m_norms, nullptr);
    // The function keeps this pointer, so the scorer must stay at its address while in use.
    m_lookup = [this](int scale, int raw, int sex) {
        int value = m_norms.lookup(scale, raw, sex);
        // The count rises only after a test ends, so every missing value of the first failing test
        // is looked up again.
        if (value == kNoNormValue && m_failedTests == 0)
            value = DoNormLookup(scaleCode(scale), raw, sex, m_report);
        if (value == kNoNormValue)
            m_missed = true;
        return value;
    };
}

void BatchScorer::score(ScoreRecord& record, QByteArrayView answers, int sex, int inpatientStatus)
{
    m_missed = false;
    scoreWithLookup(record, answers, sex, inpatientStatus, m_lookup);
    if (m_missed)
        ++m_failedTests;
}
