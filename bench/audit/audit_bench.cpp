// Times what an audit row adds on SQLite, in one run on one database, through the test
// library's own routines: storing a completed run (storeCompletedRun, whose transaction holds
// the person row, the answer row and RUN_STORED) against the same steps of the data store
// without the row, and opening a result (the person and its answers read, as the entry reads
// them before the result page) without and with RESULT_OPENED (recordResultOpened); then one
// append alone. The variants take turns, so a slower stretch of the disk falls on all alike.
// Prints the median and the 95th percentile; judges nothing.
//
// Usage: audit_bench [rounds]   (default: 400)
#include "audit.h"
#include "benchdatabase.h"
#include "datastore.h"
#include "rowwrites.h"
#include "timings.h"
#include "transaction.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A completed run of a synthetic person, ready to be stored.
TestRunState completedRun(const BenchInstallation& installation, int i)
{
    TestRunState run;
    run.env = installation.env;
    run.dbc = installation.dbc;
    run.runType = RunOnScreen;
    run.person.NAME = QStringLiteral("Bench %1").arg(i);
    run.person.SZID = QStringLiteral("Klinik");
    run.person.SEX = 1;
    run.person.AGE = 40;
    run.person.TESTLEADER = QStringLiteral("lis");
    run.person.inpatientStatus = 1;
    run.person.testDay = 2;
    run.person.testMonth = 1;
    run.person.testYear = 2026;
    run.answers = freshAnswers();
    for (int item = 1; item <= kItemCount; ++item)
        run.answers[item] = item % 3 ? '2' : '1';
    run.highestItem = kItemCount;
    run.storedMode = 9;
    return run;
}

// storeCompletedRun's steps without its audit row: the connection checked, an ID, the two
// rows in one transaction.
bool storeWithoutRow(TestRunState& run)
{
    if (reviveRunConnection(run).hasMessage || preparePersonInsert(run).value != 1)
        return false;
    db::Transaction transaction(run.env, run.dbc);
    const bool ok =
        transaction.valid() && !insertPersonRow(run).hasMessage && !insertAnswerRow(run).hasMessage;
    return transaction.finish(ok, nullptr);
}

// The reads the entry makes before it shows a stored result, and RESULT_OPENED when asked.
bool openResult(const BenchInstallation& installation, int id, bool audited)
{
    TestRunState run;
    run.env = installation.env;
    run.dbc = installation.dbc;
    run.personId = id;
    if (readPersonRow(run).value != 1 || readAnswerRow(run, MissingRowIsError).value != 1)
        return false;
    return !audited || recordResultOpened(run).value == 1;
}

void print(const char* what, const std::vector<double>& ms, const std::vector<double>* base)
{
    const Timings t = timingsOf(ms);
    if (base) {
        const Timings b = timingsOf(*base);
        std::printf("%-34s median %7.3f ms  p95 %7.3f ms  (added: median %+.3f ms, p95 %+.3f ms)\n",
                    what, t.median, t.p95, t.median - b.median, t.p95 - b.p95);
    } else {
        std::printf("%-34s median %7.3f ms  p95 %7.3f ms\n", what, t.median, t.p95);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return runWithInstallation(argc, argv, [&](BenchInstallation& installation) {
        const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400;
        setLoggedInLeader(QStringLiteral("lis"));
        std::vector<double> store, storeAudited, open, openAudited, append;
        auto timed = [](std::vector<double>& into, const std::function<bool()>& step) {
            bool ok = false;
            into.push_back(millisecondsOf([&] { ok = step(); }));
            return ok;
        };
        for (int i = 0; i < rounds; ++i) {
            TestRunState plain = completedRun(installation, 2 * i);
            TestRunState audited = completedRun(installation, 2 * i + 1);
            if (!timed(store, [&] { return storeWithoutRow(plain); }) ||
                !timed(storeAudited, [&] { return storeCompletedRun(audited).value == 1; }) ||
                !timed(open, [&] { return openResult(installation, plain.person.ID, false); }) ||
                !timed(openAudited,
                       [&] { return openResult(installation, audited.person.ID, true); }) ||
                !timed(append, [&] {
                    return appendAuditRow(audited, db::AuditAction::ResultOpened, audited.person.ID)
                               .value == 1;
                })) {
                std::fprintf(stderr, "round %d failed\n", i);
                return 1;
            }
        }
        std::printf("SQLite, %d rounds (SyncPragma as installed), audit trail of up to %d rows\n",
                    rounds, 3 * rounds);
        print("store a run", store, nullptr);
        print("store a run + RUN_STORED", storeAudited, &store);
        print("open a result", open, nullptr);
        print("open a result + RESULT_OPENED", openAudited, &open);
        print("one audit row alone", append, nullptr);
        return 0;
    });
}
