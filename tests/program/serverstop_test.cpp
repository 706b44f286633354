// The database server stopped hard (as by a power failure) while a completed run is being
// stored: the driver's text is shown, nothing of the run is stored half, the answers stay
// on the workstation, and once the server is back the program goes on where it stood and
// stores the run. The test runs a PostgreSQL server of its own, since it stops it.
#include "appstate.h"
#include "messagebox.h"
#include "programfixture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using tessutil::msgtest::setNextAnswer;
using tessutil::msgtest::takeMessages;

namespace {

QPushButton* button(int id)
{
    return controlAs<QPushButton>(QStringLiteral("id%1").arg(id));
}

struct StopCase {
    const char* name;
    const char* lockedTable;     // where the store waits when the server stops
    QStringList afterDriverText; // the messages after the driver's own text
};

const QString kKept =
    QStringLiteral("Testen kunne ikke gemmes i databasen. Svarene er bevaret på denne "
                   "arbejdsstation, og KESTRIN tilbyder at fortsætte testen og gemme den, når "
                   "databasen kan nås igen.");

} // namespace

// The program on a PostgreSQL server of the test suite's own.
class OwnServer : public ProgramFixture {
  public:
    static void SetUpTestSuite() { s_server = std::make_unique<OwnPostgresServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

  protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_server && s_server->running());
        engine = Engine::PostgreSQL;
        ProgramFixture::SetUp();
        QFile::remove(recoveryPath());
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        QFile::remove(recoveryPath());
    }
    static bool haltServer() { return s_server->halt(); }
    static bool resumeServer() { return s_server->resume(); }
    static std::unique_ptr<OwnPostgresServer> s_server;
};
std::unique_ptr<OwnPostgresServer> OwnServer::s_server;

class ServerStoppedHard : public OwnServer, public testing::WithParamInterface<StopCase> {};

TEST_P(ServerStoppedHard, WhileARunIsStored)
{
    const StopCase& c = GetParam();
    // A run at its last item, continued after the login.
    writeRecovery(175, answersUpTo(174));
    setNextAnswer(tessutil::IdYes); // continue the run
    setNextAnswer(tessutil::IdOk);  // "Du har nu besvaret alle spørgsmål ..."
    QStringList duringRun;
    bool loginRefusedWhileDown = false;
    ModalDriver run(
        QStringLiteral("testRunWindow"),
        [&](QWidget* w) {
            QMetaObject::invokeMethod(w, "setPauseScale", Q_ARG(double, 0));
            HeldWriteLock lock(
                *db, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(c.lockedTable));
            ASSERT_TRUE(lock.held());
            // The store waits for the lock; once the program shows so, the server stops.
            bool halted = false;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                const QLabel* notice = databaseWaitNotice();
                if (!halted && notice && notice->isVisible()) {
                    halted = true;
                    haltServer();
                }
            });
            watch.start(20);
            QTest::keyClick(w, Qt::Key_1); // item 175, then the completion
            // Until the failed store has been reported.
            const int expected = 3 + int(c.afterDriverText.size());
            const bool reported = QTest::qWaitFor(
                [&] {
                    for (const auto& m : takeMessages())
                        duringRun << m.text;
                    return halted && duringRun.size() >= expected;
                },
                60000);
            EXPECT_TRUE(reported) << duringRun.join(u'\n').toStdString();
            watch.stop();
            ASSERT_TRUE(halted) << "the store never waited";

            // The finish page is left through the login: refused while the server is down
            // (the driver's text), accepted once it is back, in the same dialog.
            ModalDriver login(QStringLiteral("loginDialog"), [&](QWidget* dialog) {
                loginAnswer(QStringLiteral("tester"), QStringLiteral("hemmelig"))(dialog);
                const auto refused = takeMessages();
                loginRefusedWhileDown =
                    refused.size() == 1 && !refused[0].text.isEmpty() && dialog->isVisible();
                ASSERT_TRUE(resumeServer());
                loginAnswer(QStringLiteral("tester"), QStringLiteral("hemmelig"))(dialog);
            });
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, 30000));
            EXPECT_TRUE(login.ran());
        },
        ModalDriver::DriverCloses);
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(run.ran());

    // The messages of a failed store: the offer and the completion's question, then the
    // driver's own text (not the fallback), then those of the routine that failed; the test leader
    // is told at the end that the answers are kept.
    ASSERT_EQ(duringRun.size(), 3 + c.afterDriverText.size())
        << duringRun.join(u'\n').toStdString();
    EXPECT_TRUE(duringRun[0].startsWith(QStringLiteral("Testen af \"Bo Berg\" blev afbrudt")));
    EXPECT_TRUE(duringRun[1].startsWith(QStringLiteral("Du har nu besvaret alle spørgsmål.")));
    EXPECT_FALSE(duringRun[2].isEmpty());
    EXPECT_NE(duringRun[2], QStringLiteral("Error i databasanrop."));
    EXPECT_EQ(duringRun.mid(3), c.afterDriverText);
    EXPECT_TRUE(loginRefusedWhileDown);
    const auto afterRun = takeMessages();
    ASSERT_EQ(afterRun.size(), 1);
    EXPECT_EQ(afterRun[0].text, kKept);

    // Nothing of the run is stored, not even its person; the answers wait on the
    // workstation.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"0");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA")), u"0");
    ASSERT_TRUE(QFile::exists(recoveryPath()));

    // Down once more while the program stands idle: "Ny test" shows the driver's text and
    // keeps the screen.
    if (currentScreen() != ScreenId::Start) {
        QTest::mouseClick(button(90), Qt::LeftButton);
        takeMessages();
    }
    ASSERT_EQ(currentScreen(), ScreenId::Start);
    ASSERT_TRUE(haltServer());
    QTest::mouseClick(button(91), Qt::LeftButton);
    const auto refused = takeMessages();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_FALSE(refused[0].text.isEmpty());
    // What it means in Danish first, then the driver's own text.
    EXPECT_TRUE(refused[0].text.startsWith(
        QStringLiteral("Forbindelsen til databasen er afbrudt og kan ikke genoprettes nu.")))
        << refused[0].text.toStdString();
    EXPECT_FALSE(refused[0].text.section(QStringLiteral("\n\n"), 1).isEmpty());
    EXPECT_EQ(currentScreen(), ScreenId::Start);

    // Back again: "Ny test" offers the kept run, which is then completed and stored whole.
    ASSERT_TRUE(resumeServer());
    setNextAnswer(tessutil::IdYes);
    setNextAnswer(tessutil::IdOk);
    QByteArray typed;
    ModalDriver again(
        QStringLiteral("testRunWindow"),
        [&](QWidget* w) {
            QByteArray kept = answersUpTo(174);
            kept[175] = '1';
            typed = finishRun(w, 175, kept);
        },
        ModalDriver::DriverCloses);
    QTest::mouseClick(button(91), Qt::LeftButton);
    ASSERT_TRUE(again.ran());
    const auto offered = takeMessages();
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_TRUE(offered[0].text.startsWith(
        QStringLiteral("Testen af \"Bo Berg\" blev afbrudt ved item 175, med 175 af 175")))
        << offered[0].text.toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"1");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QString::fromLatin1(typed));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT NAME FROM PERSONALDATA")), u"Bo Berg");
    EXPECT_FALSE(QFile::exists(recoveryPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ServerStoppedHard,
    testing::Values(
        // At the person ID: the counter waits; the ID cannot be allocated.
        StopCase{"AtThePersonId",
                 "PERSONIDCOUNTER",
                 {QStringLiteral("Testpersonen kan ikke gemmes: der kunne ikke tildeles et nyt "
                                 "testperson-ID. Testen er ikke gemt.")}},
        // At the answer row: the person row is written in the open transaction.
        StopCase{"AtTheAnswerRow", "PASECDATA", {}}),
    [](const testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

// The server restarted while the person answered: the store connects again by itself, and
// the run is stored with no message at all.
class ServerRestarted : public OwnServer {};

TEST_F(ServerRestarted, BeforeTheStoreCostsNothing)
{
    writeRecovery(175, answersUpTo(174));
    setNextAnswer(tessutil::IdYes);
    setNextAnswer(tessutil::IdOk);
    QByteArray typed;
    ModalDriver run(
        QStringLiteral("testRunWindow"),
        [&](QWidget* w) {
            ASSERT_TRUE(haltServer());
            ASSERT_TRUE(resumeServer());
            typed = finishRun(w, 175, answersUpTo(174));
        },
        ModalDriver::DriverCloses);
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(run.ran());
    const auto messages = takeMessages();
    QStringList texts;
    for (const auto& m : messages)
        texts << m.text;
    EXPECT_EQ(texts.size(), 2) << "the offer and the completion's question only:\n"
                               << texts.join(u'\n').toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QString::fromLatin1(typed));
    EXPECT_FALSE(QFile::exists(recoveryPath()));
}
