// The load program in short: four workstations, each a process of its own, work for a few
// seconds against a PostgreSQL server of the test's own. The server is stopped hard and
// started again under them; then, on a server with room for fewer connections than there
// are workstations, those left out are told that it is full; and two workstations end
// abnormally, each with a run in hand. In each, every run a workstation was told was stored
// is there whole, no person is without answers, no ID is held twice and the audit trail's
// chain verifies.
#include "audit.h"
#include "dbconnect.h"
#include "pstrings.h"
#include "testenv.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct LoadOutcome {
    int exitCode = -1;
    QString output;
    int workstations = -1, runs = -1, lost = -1, errors = -1;
};

// Runs the load program in the database's folder, with `environment` added to its own;
// `during` runs while it works.
LoadOutcome runLoad(const TestDatabase& db, int workstations, int seconds,
                    const std::function<void()>& during = {}, const QStringList& environment = {})
{
    LoadOutcome outcome;
    QProcess load;
    load.setWorkingDirectory(db.folder());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    load.setProcessEnvironment(env);
    load.setProcessChannelMode(QProcess::MergedChannels);
    load.start(QStringLiteral(KESTRIN_WORKSTATION_LOAD),
               {QStringLiteral("--workstations"), QString::number(workstations),
                QStringLiteral("--seconds"), QString::number(seconds)});
    if (!load.waitForStarted())
        return outcome;
    if (during)
        during();
    // The workstations' day, their retries of what the server refused and the checks.
    if (!load.waitForFinished(240000)) {
        load.kill();
        load.waitForFinished();
    }
    outcome.output = QString::fromUtf8(load.readAll());
    outcome.exitCode = load.exitStatus() == QProcess::NormalExit ? load.exitCode() : -1;
    const QRegularExpression last(QStringLiteral("^load: (\\d+) workstations, (\\d+) runs "
                                                 "stored, (\\d+) lost, (\\d+) errors, p95 store "
                                                 "[0-9.]+ ms$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = last.match(outcome.output);
    if (m.hasMatch() && outcome.output.trimmed().endsWith(m.captured(0))) {
        outcome.workstations = m.captured(1).toInt();
        outcome.runs = m.captured(2).toInt();
        outcome.lost = m.captured(3).toInt();
        outcome.errors = m.captured(4).toInt();
    }
    return outcome;
}

// The register as the test itself finds it, on a connection of its own: the runs stored
// whole and once, and the audit chain.
void expectRegisterWhole(TestDatabase& db, int runs)
{
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA p WHERE NOT EXISTS "
                                       "(SELECT 1 FROM PASECDATA a WHERE a.PERSONALDATA_ID = "
                                       "p.ID)")),
              QStringLiteral("0"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE MODE = 9")),
              QString::number(runs));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT NAME) FROM PERSONALDATA")),
              QString::number(runs));
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    ASSERT_TRUE(db.connectAnother(&env, &dbc));
    const db::AuditVerdict verdict = db::verifyAudit(env, dbc);
    db::closeConnection(&env, &dbc);
    EXPECT_TRUE(verdict.read.ok);
    EXPECT_EQ(verdict.broken, db::AuditBreak::None);
    EXPECT_GT(verdict.rows, 0);
}

} // namespace

TEST(WorkstationLoad, ServerRestartedUnderFourWorkstationsLosesNoRun)
{
    OwnPostgresServer server;
    ASSERT_TRUE(server.running());
    auto db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    bool restarted = false;
    const LoadOutcome load = runLoad(*db, 4, 8, [&] {
        QThread::sleep(3);
        restarted = server.halt();
        QThread::msleep(1500);
        restarted = server.resume() && restarted;
    });
    ASSERT_TRUE(restarted);
    ASSERT_EQ(load.workstations, 4) << qPrintable(load.output);
    EXPECT_EQ(load.exitCode, 0) << qPrintable(load.output);
    EXPECT_EQ(load.lost, 0) << qPrintable(load.output);
    EXPECT_GT(load.runs, 4) << qPrintable(load.output);
    EXPECT_TRUE(load.output.contains(QStringLiteral("4 connected"))) << qPrintable(load.output);
    expectRegisterWhole(*db, load.runs);
}

TEST(WorkstationLoad, WorkstationsBeyondTheConnectionLimitAreToldAndLoseNoRun)
{
    // Six connections: the test's own, the load program's and four workstations'.
    OwnPostgresServer server(6);
    ASSERT_TRUE(server.running());
    auto db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    const LoadOutcome load = runLoad(*db, 8, 4);
    ASSERT_EQ(load.workstations, 8) << qPrintable(load.output);
    EXPECT_EQ(load.exitCode, 0) << qPrintable(load.output);
    EXPECT_EQ(load.lost, 0) << qPrintable(load.output);
    EXPECT_GT(load.runs, 0) << qPrintable(load.output);
    EXPECT_GE(load.errors, 1) << qPrintable(load.output);
    // Those left out were told why, in the program's words and the server's, at the start,
    // before any run.
    EXPECT_TRUE(load.output.contains(QStringLiteral("connect: ") + pStr(5145)))
        << qPrintable(load.output);
    EXPECT_TRUE(load.output.contains(QStringLiteral("too many clients")))
        << qPrintable(load.output);
    expectRegisterWhole(*db, load.runs);
}

TEST(WorkstationLoad, WorkstationsThatEndAbnormallyAreNamedAndTheirRunsInHandCountedLost)
{
    OwnPostgresServer server;
    ASSERT_TRUE(server.running());
    auto db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    // Workstation 1 killed by a signal, workstation 2 ending with exit code 3, each with its
    // first completed run in hand; 0 and 3 work through their day.
    const LoadOutcome load = runLoad(*db, 4, 3, {},
                                     {QStringLiteral("KESTRIN_LOAD_KILL_WORKSTATION=1"),
                                      QStringLiteral("KESTRIN_LOAD_EXIT_WORKSTATION=2")});
    ASSERT_EQ(load.workstations, 4) << qPrintable(load.output);
    EXPECT_EQ(load.exitCode, 1) << qPrintable(load.output);
    EXPECT_EQ(load.lost, 2) << qPrintable(load.output);
    EXPECT_EQ(load.errors, 2) << qPrintable(load.output);
    EXPECT_GT(load.runs, 0) << qPrintable(load.output);
    EXPECT_TRUE(load.output.contains(QStringLiteral("workstation 1 of 4 was ended by signal 9")))
        << qPrintable(load.output);
    EXPECT_TRUE(load.output.contains(QStringLiteral("workstation 2 of 4 ended with exit code 3")))
        << qPrintable(load.output);
    expectRegisterWhole(*db, load.runs);
}
