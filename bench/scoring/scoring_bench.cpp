// Scoring speed. Prints tests scored per second:
//  1. DoScoreTest as the deliverables run it: raw scores, 26 norm lookups through ODBC on an
//     SQLite installation database made by the installation tool, adjustments, indicators;
//  2. the same steps with the norms already read into memory (one statement for the whole
//     table), which is the ceiling the first approaches.
// Usage: scoring_bench [seconds per measurement, default 2]
#include "admincommands.h"
#include "installsettings.h"
#include "normtable.h"
#include "odbc.h"
#include "scoring.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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
        const Clock::time_point start = Clock::now();
        double elapsed = 0;
        do {
            for (int i = 0; i < 64; ++i, ++n)
                score(answers[size_t(n) % answers.size()], int(n % 3), int(n % 4));
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < seconds / 3);
        if (n / elapsed > best.testsPerSecond)
            best = {n / elapsed, n};
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    // Settings of this run only: the installation tool's embedded default.
    qputenv("XDG_CONFIG_HOME", QDir(folder.path()).filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", QDir(folder.path()).filePath(QStringLiteral("machine")).toUtf8());
    QCoreApplication application(argc, argv);
    const double seconds = argc > 1 ? std::max(0.3, std::atof(argv[1])) : 2.0;

    QDir::setCurrent(folder.path());
    if (adminInit() != 0)
        return 1;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    QByteArray connection =
        formatConnectionString(defaultConnectionTemplate(),
                               QDir(folder.path()).filePath(QStringLiteral("KESTRIN.mdb")),
                               QDir(folder.path()).filePath(QStringLiteral("vadiv.mdw")), {}, {})
            .toUtf8();
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    if (SQLAllocEnv(&env) != SQL_SUCCESS || SQLAllocConnect(env, &dbc) != SQL_SUCCESS ||
        !db::fetched(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connection.data()),
                                      SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "scoring_bench: no connection to the benchmark database\n");
        return 1;
    }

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
    std::printf("  failed lookups: %ld, records differing between the two ways: %ld "
                "(checksum %ld)\n",
                failures, differing, checksum);

    SQLDisconnect(dbc);
    SQLFreeConnect(dbc);
    SQLFreeEnv(env);
    return failures == 0 && differing == 0 ? 0 : 1;
}
