// A run the program left unfinished: offered after the login, continued or discarded, a
// damaged record reported; and a run whose process is killed at item 100, continued at
// the next start.
#include "appstate.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "programfixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using tessutil::msgtest::setNextAnswer;
using tessutil::msgtest::takeMessages;

namespace {

// The item number is the next one to answer, so it is one more than the answers given: 169 given,
// interrupted at 170.
const QString kOffer = QStringLiteral(
    "Testen af \"Bo Berg\" blev afbrudt ved item 170, med 169 af 175 svar afgivet. Vil du "
    "fortsætte testen, hvor den slap? Vælg \"Ja\" for at fortsætte med de afgivne svar, eller "
    "\"Nej\" for at kassere dem.");

} // namespace

class InterruptedRunTest : public ProgramFixture {};

TEST_F(InterruptedRunTest, ContinuingAfterTheLoginFinishesTheRunWithTheEarlierAnswers)
{
    // The record must be on disk before the program starts, as the offer comes during the start.
    writeRecovery(170, answersUpTo(169));
    // Answers are used in the order in which the boxes appear, so the offer's answer is queued
    // first.
    setNextAnswer(tessutil::IdYes); // the offer
    setNextAnswer(tessutil::IdOk);  // "Du har nu besvaret alle spørgsmål ..."
    QByteArray typed;
    // The answers typed from item 170 on land at 170 to 175: the window opened there.
    ModalDriver run(
        QStringLiteral("testRunWindow"),
        [&](QWidget* window) { typed = finishRun(window, 170, answersUpTo(169)); },
        ModalDriver::DriverCloses);
    // The driver is set up before this call because the test window opens and is finished within
    // it; typed is filled in when the call returns.
    ASSERT_TRUE(startProgram());
    EXPECT_TRUE(run.ran());
    const auto messages = takeMessages();
    // Guards the indexing below. The offer must come first, and at least the closing message must
    // follow.
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages[0].text, kOffer);
    EXPECT_EQ(messages[0].style, tessutil::MsgYesNo | tessutil::MsgIconQuestion);
    EXPECT_EQ(messages[0].owner, QStringLiteral("mainWindow"));
    // Compares the whole string, so the 169 answers from the record and those typed from item 170
    // on must both be in their places.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QString::fromLatin1(typed));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT NAME FROM PERSONALDATA")),
              QStringLiteral("Bo Berg"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT PASECDATA_COUNT FROM PERSONALDATA")),
              QStringLiteral("2"));
    EXPECT_EQ(currentScreen(), ScreenId::EarlierTests);
    EXPECT_EQ(app().currentPerson.NAME, QString()) << "the current person is reset";
    // A finished run must not be offered again at the next start.
    EXPECT_FALSE(QFile::exists(recoveryPath()));
}

TEST_F(InterruptedRunTest, DiscardingRemovesTheRunAndShowsTheStartScreen)
{
    writeRecovery(170, answersUpTo(169));
    setNextAnswer(tessutil::IdNo);
    // This driver does no work; it is here to tell whether the test window opened, which it must
    // not after "Nej".
    ModalDriver run(
        QStringLiteral("testRunWindow"), [](QWidget*) {}, ModalDriver::DriverCloses);
    ASSERT_TRUE(startProgram());
    EXPECT_FALSE(run.ran());
    const auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, kOffer);
    EXPECT_FALSE(QFile::exists(recoveryPath()));
    EXPECT_EQ(currentScreen(), ScreenId::Start);
    // Discarding must not store the partial run either.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), QStringLiteral("0"));
    // The next start offers nothing.
    endProgram();
    // The recovery file would outlive the program, so a second start shows that the discarding
    // lasts.
    ASSERT_TRUE(startProgram());
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(InterruptedRunTest, ADamagedRecordIsReportedAndSetAside)
{
    QByteArray answers = answersUpTo(169);
    writeRecovery(170, answers);
    QFile f(recoveryPath());
    // ReadWrite keeps the existing contents; WriteOnly alone would empty the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Overwrites the third byte from the end in place. The length stays the same, so a check of
    // the size alone would not notice the damage.
    f.seek(f.size() - 3);
    f.write("1"); // one answer changed behind the checksum's back
    f.close();
    ASSERT_TRUE(startProgram());
    const auto messages = takeMessages();
    // Exactly one message: the warning replaces the offer, and no answer is queued for a question.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Oplysningerne om en afbrudt test var beskadigede og er ikke brugt. "
                             "Filen er lagt til side som:\n") +
                  recoveryPath() + QStringLiteral(".beskadiget"));
    EXPECT_EQ(messages[0].style, tessutil::MsgIconWarning);
    EXPECT_FALSE(QFile::exists(recoveryPath()));
    EXPECT_TRUE(QFile::exists(recoveryPath() + QStringLiteral(".beskadiget")));
    EXPECT_EQ(currentScreen(), ScreenId::Start);
    // Removed by hand so that the set-aside file does not linger after the test.
    QFile::remove(recoveryPath() + QStringLiteral(".beskadiget"));
}

// The process that runs the test is killed at item 100; the next start, the login and
// "Ja" continue the run at item 100, and the stored answers are those typed before and
// after the crash.
class CrashedRun : public ProgramFixture, public testing::WithParamInterface<Engine> {
  protected:
    // The engine is chosen before the base class sets up, since the database is made for that
    // engine there.
    void SetUp() override
    {
        engine = GetParam();
        ProgramFixture::SetUp();
    }
};

TEST_P(CrashedRun, KilledAtItem100ContinuesAtTheNextStart)
{
    // A file left by an earlier test could pass for the one the helper is expected to leave.
    QFile::remove(recoveryPath());
    // Answers to items 1 to 99, with item 1 at index 0. The loop gives '2' where i is divisible by
    // 3 and '1' elsewhere, so the string begins 211211; a uniform string would hide answers
    // shifted by one.
    QByteArray before(99, '1');
    for (int i = 0; i < 99; ++i)
        before[i] = (i * 7) % 3 ? '1' : '2';
    QProcess helper;
    // The helper inherits this environment, needs no display, and works on the same database as
    // the test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KESTRIN_CRASHRUN_CONNECTION"), db->connectionString());
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(CRASHRUN_HELPER), {QString::fromLatin1(before)});
    ASSERT_TRUE(helper.waitForStarted(10000));
    QByteArray said;
    // The output is collected across calls, as the marker may arrive in pieces. The wait also ends
    // when the helper stops, so an early failure shows at once and not after two minutes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += helper.readAllStandardOutput();
            return said.contains("ITEM100\n") || helper.state() != QProcess::Running;
        },
        120000));
    ASSERT_TRUE(said.contains("ITEM100\n"))
        << said.constData() << helper.readAllStandardError().constData();
    ::kill(pid_t(helper.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the helper has no chance to save anything on its way out. What
    // the next start finds must already have been written while the run was going on.
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), QStringLiteral("0"))
        << "nothing of the run is stored before it is complete";
    ASSERT_TRUE(QFile::exists(recoveryPath()));

    // The full string has 176 places and index 0 belongs to no item, so item n sits at index n.
    // The 99 answers fill indexes 1 to 99, and '9' remains from item 100 on.
    QByteArray expected(176, '9');
    expected.replace(1, 99, before);
    setNextAnswer(tessutil::IdYes);
    setNextAnswer(tessutil::IdOk);
    QByteArray typed;
    ModalDriver run(
        QStringLiteral("testRunWindow"),
        [&](QWidget* window) { typed = finishRun(window, 100, expected); },
        ModalDriver::DriverCloses);
    ASSERT_TRUE(startProgram());
    EXPECT_TRUE(run.ran());
    const auto messages = takeMessages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("Testen af \"Afbrudt ved 100\" blev afbrudt ved item 100, med 99 af 175")))
        << messages[0].text.toStdString();
    // The first 100 characters are index 0 and items 1 to 99, which is what was answered before
    // the kill.
    EXPECT_EQ(typed.left(100), expected.left(100));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QString::fromLatin1(typed));
    // The stored count covers the whole run, not just the 76 items answered after the restart.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT QUESTIONNUMBER FROM PASECDATA")),
              QStringLiteral("175"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT NAME FROM PERSONALDATA")),
              QStringLiteral("Afbrudt ved 100"));
    EXPECT_FALSE(QFile::exists(recoveryPath()));
}

// Runs the crash test once for each engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, CrashedRun, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineParamName);
