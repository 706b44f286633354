// A process that stores completed runs in a loop is killed (SIGKILL) at random moments,
// many times over, on both engines. Afterwards every person has its answer row and every
// answer row its person, every run the process reported stored is there, and SQLite's
// integrity check passes. KESTRIN_KILL_ROUNDS sets the number of kills per engine.
#include "testenv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <signal.h>
#include <thread>

namespace {

int rounds()
{
    const int n = qEnvironmentVariableIntValue("KESTRIN_KILL_ROUNDS");
    return n > 0 ? n : 40;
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

    std::mt19937 random(20251218);
    std::set<int> reported;
    for (int round = 0; round < rounds(); ++round) {
        QProcess p;
        p.setWorkingDirectory(db->folder());
        p.start(QStringLiteral(KESTRIN_STORE_LOOP), QStringList());
        ASSERT_TRUE(p.waitForStarted(30000));
        QByteArray out;
        while (!out.contains("klar\n") && p.waitForReadyRead(30000))
            out += p.readAllStandardOutput();
        ASSERT_TRUE(out.contains("klar\n")) << p.readAllStandardError().toStdString();
        // A random moment within the next few runs: before, inside or after a transaction.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(30000);
        out += p.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("gemt "))
                reported.insert(line.mid(5).toInt());
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit)
            << "round " << round << ": " << p.readAllStandardError().toStdString();
    }

    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA p WHERE NOT EXISTS "
                                        "(SELECT 1 FROM PASECDATA a WHERE a.PERSONALDATA_ID = "
                                        "p.ID)")),
              u"0");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA a WHERE NOT EXISTS "
                                        "(SELECT 1 FROM PERSONALDATA p WHERE p.ID = "
                                        "a.PERSONALDATA_ID)")),
              u"0");
    const int stored = db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")).toInt();
    EXPECT_GE(stored, int(reported.size()));
    // Every run reported stored is there, whole.
    QStringList ids;
    for (const int id : reported)
        ids << QString::number(id);
    if (!ids.isEmpty()) {
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE QUESTIONNUMBER "
                                            "= 175 AND PERSONALDATA_ID IN (%1)")
                                 .arg(ids.join(u','))),
                  QString::number(ids.size()));
    }
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")), u"ok");
    }
    std::printf("%s: %d kills, %d runs stored, %zu of them reported before the kill\n",
                engineName(GetParam()), rounds(), stored, reported.size());
}

INSTANTIATE_TEST_SUITE_P(Engines, KilledWhileStoring,
                         testing::Values(Engine::SQLite, Engine::PostgreSQL), engineParamName);
