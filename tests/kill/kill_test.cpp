// A process that stores completed runs in a loop is killed (SIGKILL) at random moments,
// many times over, on both engines; and the PostgreSQL server under such a process is
// stopped hard (as by a power failure) at random moments. Afterwards every person has its
// answer row and every answer row its person, every run the process reported stored is
// there, and SQLite's integrity check passes. KESTRIN_KILL_ROUNDS sets the number of kills
// per engine, KESTRIN_HALT_ROUNDS the number of server stops.
#include "testenv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <signal.h>
#include <thread>

namespace {

int rounds(const char* variable, int otherwise)
{
    const int n = qEnvironmentVariableIntValue(variable);
    return n > 0 ? n : otherwise;
}

// One round: the storing process is started, and once it has connected and a random moment
// has passed, `interrupt` ends its work. The IDs it reported stored are added to *reported;
// false when it never got going.
bool storeUntilInterrupted(const TestDatabase& db, std::mt19937& random,
                           const std::function<void(QProcess&)>& interrupt, std::set<int>* reported,
                           QByteArray* errors)
{
    QProcess p;
    p.setWorkingDirectory(db.folder());
    p.start(QStringLiteral(KESTRIN_STORE_LOOP), QStringList());
    if (!p.waitForStarted(30000))
        return false;
    QByteArray out;
    while (!out.contains("klar\n") && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    if (!out.contains("klar\n")) {
        *errors = p.readAllStandardError();
        p.kill();
        p.waitForFinished(30000);
        return false;
    }
    // A random moment within the next few runs: before, inside or after a transaction.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    interrupt(p);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(30000);
    }
    out += p.readAllStandardOutput();
    *errors = p.readAllStandardError();
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("gemt "))
            reported->insert(line.mid(5).toInt());
    return true;
}

// No person without its answer row, no answer row without its person, and every run
// reported stored there whole; the number of runs stored.
int expectNothingHalfStored(TestDatabase& db, const std::set<int>& reported)
{
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA p WHERE NOT EXISTS "
                                       "(SELECT 1 FROM PASECDATA a WHERE a.PERSONALDATA_ID = "
                                       "p.ID)")),
              u"0");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA a WHERE NOT EXISTS "
                                       "(SELECT 1 FROM PERSONALDATA p WHERE p.ID = "
                                       "a.PERSONALDATA_ID)")),
              u"0");
    const int stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")).toInt();
    EXPECT_GE(stored, int(reported.size()));
    QStringList ids;
    for (const int id : reported)
        ids << QString::number(id);
    if (!ids.isEmpty()) {
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE QUESTIONNUMBER "
                                           "= 175 AND PERSONALDATA_ID IN (%1)")
                                .arg(ids.join(u','))),
                  QString::number(ids.size()));
    }
    return stored;
}

} // namespace

class KilledWhileStoring : public testing::TestWithParam<Engine> {};

TEST_P(KilledWhileStoring, LeavesNoHalfStoredRun)
{
    if (GetParam() == Engine::PostgreSQL && !postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server for this run";
    std::unique_ptr<TestDatabase> db = TestDatabase::create(GetParam());
    ASSERT_TRUE(db);
    db->install(); // the helper reads the same installation settings

    const int kills = rounds("KESTRIN_KILL_ROUNDS", 40);
    std::mt19937 random(20251218);
    std::set<int> reported;
    for (int round = 0; round < kills; ++round) {
        QProcess::ExitStatus status = QProcess::NormalExit;
        QByteArray errors;
        ASSERT_TRUE(storeUntilInterrupted(
            *db, random,
            [&](QProcess& p) {
                ::kill(pid_t(p.processId()), SIGKILL);
                p.waitForFinished(30000);
                status = p.exitStatus();
            },
            &reported, &errors))
            << errors.toStdString();
        EXPECT_EQ(status, QProcess::CrashExit) << "round " << round << ": " << errors.toStdString();
    }

    const int stored = expectNothingHalfStored(*db, reported);
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")), u"ok");
    }
    std::printf("%s: %d kills, %d runs stored, %zu of them reported before the kill\n",
                engineName(GetParam()), kills, stored, reported.size());
}

INSTANTIATE_TEST_SUITE_P(Engines, KilledWhileStoring,
                         testing::Values(Engine::SQLite, Engine::PostgreSQL), engineParamName);

// The server is stopped hard under the storing process, which reports the failed store and
// ends; the server is started again for the next round.
TEST(ServerStoppedWhileStoring, LeavesNoHalfStoredRun)
{
    OwnPostgresServer server(QStringLiteral("/tmp/kestrin-test-pghalt-" KESTRIN_PG_HALT_PORT),
                             QStringLiteral(KESTRIN_PG_HALT_PORT));
    ASSERT_TRUE(server.running());
    std::unique_ptr<TestDatabase> db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    db->install();

    const int halts = rounds("KESTRIN_HALT_ROUNDS", 10);
    std::mt19937 random(20261218);
    std::set<int> reported;
    for (int round = 0; round < halts; ++round) {
        QByteArray errors;
        bool halted = false;
        ASSERT_TRUE(storeUntilInterrupted(
            *db, random, [&](QProcess&) { halted = server.halt(); }, &reported, &errors))
            << errors.toStdString();
        ASSERT_TRUE(halted);
        // The failed store is told with the driver's text, not as a crash.
        EXPECT_TRUE(errors.contains("store_loop: ")) << "round " << round;
        ASSERT_TRUE(server.resume());
    }
    const int stored = expectNothingHalfStored(*db, reported);
    std::printf("PostgreSQL: %d hard stops, %d runs stored, %zu of them reported before "
                "the stop\n",
                halts, stored, reported.size());
}
