// Times what an audit row adds on SQLite, in one run on one database: storing a run (the
// person row and the answer row in one transaction) with and without a RUN_STORED row in the
// same transaction, opening a result (the person and its answers read) with and without a
// RESULT_OPENED row of its own, and one append alone. The variants take turns, so a slower
// stretch of the disk falls on all alike. Prints the median and the 95th percentile; judges
// nothing.
//
// Usage: audit_bench [rounds]   (default: 400)
#include "audit.h"
#include "benchdatabase.h"
#include "personrow.h"
#include "timings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

SQLHENV env;
SQLHDBC dbc;

bool run(const QString& sql)
{
    db::Statement stmt(dbc);
    return db::fetched(db::execDirect(stmt, sql));
}

bool storeRun(int id, bool audited)
{
    db::setAutoCommit(dbc, false);
    bool ok = run(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, "
                                 "PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) VALUES (%1, 'Bench "
                                 "%1', 'Klinik', 1, 40, 'lis', '2026-01-02', '', 1, 1)")
                      .arg(id)) &&
              run(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, TESTDATE, "
                                 "QUESTIONNUMBER, MODE) VALUES (%1, '0%2', '2026-01-02', 175, 9)")
                      .arg(id)
                      .arg(QString(175, u'1')));
    if (ok && audited)
        ok = db::appendAudit(
                 env, dbc,
                 {QStringLiteral("lis"), db::AuditAction::RunStored, id, QStringLiteral("skærm")})
                 .ok;
    ok = ok && db::fetched(db::commit(env, dbc));
    if (!ok)
        db::rollback(env, dbc);
    db::setAutoCommit(dbc, true);
    return ok;
}

bool openResult(int id, bool audited)
{
    if (audited &&
        !db::appendAudit(env, dbc, {QStringLiteral("lis"), db::AuditAction::ResultOpened, id, {}})
             .ok)
        return false;
    {
        db::Statement person(dbc);
        PersonRowColumns columns;
        if (db::executeAndFetch(person, personSelect(id), [&] { columns.bind(person); }) !=
            SQL_SUCCESS)
            return false;
    }
    db::commit(env, dbc);
    db::Statement answers(dbc);
    db::LongTextColumn text;
    const bool ok = db::fetched(db::executeAndFetch(
        answers, QStringLiteral("SELECT ANSWERS FROM PASECDATA WHERE PERSONALDATA_ID = %1").arg(id),
        [&] { text.bind(answers, 1); }));
    db::commit(env, dbc);
    return ok;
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
    BenchInstallation installation;
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400;
    if (!installation.open())
        return 1;
    env = installation.env;
    dbc = installation.dbc;

    std::vector<double> store, storeAudited, open, openAudited, append;
    auto timed = [](std::vector<double>& into, const std::function<bool()>& step) {
        QElapsedTimer t;
        t.start();
        const bool ok = step();
        into.push_back(double(t.nsecsElapsed()) / 1e6);
        return ok;
    };
    for (int i = 0; i < rounds; ++i) {
        const int id = 2 * i + 1;
        if (!timed(store, [&] { return storeRun(id, false); }) ||
            !timed(storeAudited, [&] { return storeRun(id + 1, true); }) ||
            !timed(open, [&] { return openResult(id, false); }) ||
            !timed(openAudited, [&] { return openResult(id + 1, true); }) || !timed(append, [&] {
                return db::appendAudit(
                           env, dbc, {QStringLiteral("lis"), db::AuditAction::ResultOpened, id, {}})
                    .ok;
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
}
