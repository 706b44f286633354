// Scoring speed. Prints tests scored per second:
//  1. DoScoreTest as the deliverables run it: raw scores, 26 norm lookups through ODBC on an
//     SQLite installation database made by the installation tool, adjustments, indicators;
//  2. the same steps with the norms already read into memory (one statement for the whole
//     table), which is the ceiling the first approaches;
//  3. kestrin-admin score, the whole process, on 100,000 answer lines against that ceiling.
// Usage: scoring_bench [seconds per measurement, default 2]
#include "benchdatabase.h"
#include "dbconnect.h"
#include "normtable.h"
#include "odbc.h"
#include "scoring.h"
#include "timings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Rate {
    double testsPerSecond = 0;
    long tests = 0;
};

// Scores the answer strings round and round for about `seconds`; the best of three rounds.
template <typename Score>
Rate measure(const std::vector<QByteArray>& answers, double seconds, Score score)
{
    Rate best;
    for (int round = 0; round < 3; ++round) {
        long n = 0;
        const BenchClock::time_point start = BenchClock::now();
        double elapsed = 0;
        do {
            for (int i = 0; i < 64; ++i, ++n)
                score(answers[size_t(n) % answers.size()], int(n % 3), int(n % 4));
            elapsed = secondsSince(start);
        } while (elapsed < seconds / 3);
        if (n / elapsed > best.testsPerSecond)
            best = {n / elapsed, n};
    }
    return best;
}

// Scores round and round for about `seconds` per measurement and prints the figures.
int measureScoring(BenchInstallation& installation, double seconds)
{
    const SQLHENV env = installation.env;
    const SQLHDBC dbc = installation.dbc;

    std::mt19937 random(2026);
    static const char choices[] = {'1', '2', '2', '1', '9', '2'};
    std::vector<QByteArray> answers;
    for (int i = 0; i < 200; ++i) {
        QByteArray a(176, '0');
        for (int item = 1; item <= 175; ++item)
            a[item] = choices[random() % 6];
        answers.push_back(a);
    }

    long failures = 0;
    ScoringContext context;
    context.env = env;
    context.dbc = dbc;
    context.showFetchResult = [&failures](const char*, const QString&) { ++failures; };
    context.showDbError = [&failures](const char*, SQLHSTMT) { ++failures; };
    ScoreRecord record;
    long checksum = 0;

    const Rate lookups = measure(answers, seconds, [&](const QByteArray& a, int sex, int status) {
        DoScoreTest(record, a, sex, status, context);
        checksum += record.iBR_value[Scale2A];
    });

    NormTable norms;
    QString error;
    if (!readNormTable(env, dbc, &norms, &error)) {
        std::fprintf(stderr, "scoring_bench: %s\n", qPrintable(error));
        return 1;
    }
    const NormLookup inMemory = [&norms](int scale, int raw, int sex) {
        return norms.lookup(scale, raw, sex);
    };
    const Rate ceiling = measure(answers, seconds, [&](const QByteArray& a, int sex, int status) {
        scoreWithLookup(record, a, sex, status, inMemory);
        checksum += record.iBR_value[Scale2A];
    });

    // Both ways must agree, or the figures compare different work.
    long differing = 0;
    for (size_t i = 0; i < answers.size(); ++i) {
        ScoreRecord viaOdbc, viaMemory;
        DoScoreTest(viaOdbc, answers[i], int(i % 3), int(i % 4), context);
        scoreWithLookup(viaMemory, answers[i], int(i % 3), int(i % 4), inMemory);
        differing += viaOdbc == viaMemory ? 0 : 1;
    }

    // kestrin-admin score on 100,000 lines, the whole process, output discarded.
    constexpr int kLines = 100000;
    const QString input = installation.filePath(QStringLiteral("lines.txt"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray lines;
        for (int i = 0; i < kLines; ++i)
            lines += QByteArray::number(i + 1) + '\t' + QByteArray::number(1 + i % 2) + '\t' +
                     QByteArray::number(1 + i % 3) + '\t' +
                     answers[size_t(i) % answers.size()].mid(1) + '\n';
        file.write(lines);
    }
    double adminSeconds = 1e30;
    int adminExit = 0;
    for (int round = 0; round < 3; ++round) {
        QProcess tool;
        tool.setWorkingDirectory(installation.path());
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.setStandardErrorFile(QProcess::nullDevice());
        const BenchClock::time_point start = BenchClock::now();
        tool.start(QStringLiteral(KESTRIN_ADMIN), {QStringLiteral("score"), input});
        tool.waitForFinished(-1);
        adminSeconds = std::min(adminSeconds, secondsSince(start));
        adminExit = tool.exitCode();
    }
    const double adminRate = kLines / adminSeconds;

    std::printf("KESTRIN scoring, %zu different answer strings, best of 3 rounds of %.1f s\n",
                answers.size(), seconds / 3);
    std::printf("  whole scoring, norms looked up through ODBC (SQLite file, 26 statements per "
                "test): %10.0f tests/s  (%7.1f us per test)\n",
                lookups.testsPerSecond, 1e6 / lookups.testsPerSecond);
    std::printf("  raw scores and adjustments alone, norms already read (ceiling):            "
                "     %10.0f tests/s  (%7.1f us per test)\n",
                ceiling.testsPerSecond, 1e6 / ceiling.testsPerSecond);
    std::printf("  the ODBC lookups reach %.2f %% of the ceiling\n",
                100.0 * lookups.testsPerSecond / ceiling.testsPerSecond);
    std::printf("  kestrin-admin score, %d lines, whole process (best of 3):                  "
                "     %10.0f tests/s  (%.2f s), %.1f %% of the ceiling (goal: at least 25 %%)\n",
                kLines, adminRate, adminSeconds, 100.0 * adminRate / ceiling.testsPerSecond);
    std::printf("  failed lookups: %ld, records differing between the two ways: %ld "
                "(checksum %ld)\n",
                failures, differing, checksum);

    return failures == 0 && differing == 0 && adminExit == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Settings of this run only: the installation tool's embedded default.
    return runWithInstallation(argc, argv, [&](BenchInstallation& installation) {
        return measureScoring(installation, numberArgument(argc, argv, 2.0, 0.3));
    });
}
