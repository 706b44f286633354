// The program as a process: one copy per user, a later start bringing the running copy to
// the front, and the screen-size check.
#include "appstate.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "programfixture.h"
#include "pstrings.h"
#include "runningcopy.h"
#include "testenv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

QProcessEnvironment programEnvironment(const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return env;
}

void startProgram(QProcess& p, const QString& folder, const QString& runtimeDir)
{
    p.setProcessEnvironment(programEnvironment(runtimeDir));
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(KESTRIN_BINARY), {});
    ASSERT_TRUE(p.waitForStarted(10000));
}

// The process id written in the lock file (0 when there is none).
qint64 lockHolder(const QString& lockFile)
{
    QFile f(lockFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readLine().trimmed().toLongLong();
}

} // namespace

TEST(Launch, SecondCopyEndsSilentlyWithExitCodeZero)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    QTemporaryDir runtime;
    const QString lockFile = QDir(runtime.path()).filePath(QStringLiteral("KESTRIN.lock"));

    // The first copy waits in the login dialog, holding the lock.
    QProcess first;
    startProgram(first, db->folder(), runtime.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockHolder(lockFile) == first.processId(); }, 10000));
    ASSERT_EQ(first.state(), QProcess::Running);

    // The socket on which it listens for later starts is the user's alone.
    const QString socket = QDir(runtime.path()).filePath(QStringLiteral("KESTRIN.socket"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 10000));
    EXPECT_EQ(QFileInfo(socket).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    QProcess second;
    startProgram(second, db->folder(), runtime.path());
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);

    // A copy that ended without cleaning up does not keep the next one out.
    const qint64 firstId = first.processId();
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_EQ(lockHolder(lockFile), firstId) << "the lock file is left behind";
    QProcess third;
    startProgram(third, db->folder(), runtime.path());
    // The next copy takes the lock over and goes on to its login.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return lockHolder(lockFile) == third.processId() ||
                   third.state() == QProcess::NotRunning;
        },
        10000));
    EXPECT_EQ(lockHolder(lockFile), third.processId());
    EXPECT_EQ(third.state(), QProcess::Running) << "the next copy runs";
    third.kill();
    third.waitForFinished(10000);
}

// The running copy in this process, a later start's request from another thread (it waits
// for the answer, as the later process does).
class RunningCopy : public ProgramFixture {
  protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        window = startProgram();
        ASSERT_TRUE(window);
        ASSERT_TRUE(listenForLaterCopies());
        other.setObjectName(QStringLiteral("otherWindow"));
        other.setGeometry(0, 0, 900, 700);
    }
    void TearDown() override
    {
        stopListening();
        endProgram();
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        ProgramFixture::TearDown();
    }
    // Another window in front, with the keyboard.
    void otherInFront()
    {
        other.show();
        other.raise();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
    // What a later start does, answered by this process's event loop.
    bool laterStart()
    {
        std::atomic<bool> done = false;
        bool answered = false;
        std::thread caller([&] {
            answered = callRunningCopy(5000);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        caller.join();
        QApplication::processEvents();
        return answered;
    }

    QTemporaryDir runtime;
    QByteArray previousRuntime;
    MainWindow* window = nullptr;
    QWidget other;
};

TEST_F(RunningCopy, ALaterStartBringsTheMainWindowToTheFront)
{
    for (const bool minimized : {false, true}) {
        SCOPED_TRACE(minimized ? "minimized" : "behind another window");
        otherInFront();
        if (minimized)
            window->showMinimized();
        ASSERT_NE(QApplication::activeWindow(), window);
        EXPECT_TRUE(laterStart());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 2000));
        EXPECT_EQ(QApplication::activeWindow(), window);
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }
}

// A dialog open over the main window (here the export dialog) is the window in front, and
// the one that gets the keyboard.
TEST_F(RunningCopy, ADialogOpenOverTheMainWindowComesWithIt)
{
    pressKey(Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(currentScreen(), ScreenId::EarlierTests);
    ModalDriver driver(QStringLiteral("exportDialog"), [&](QWidget* dialog) {
        auto close = qScopeGuard([dialog] { closeWindow(dialog); });
        window->showMinimized();
        otherInFront();
        ASSERT_NE(QApplication::activeWindow(), dialog);
        EXPECT_TRUE(laterStart());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, 2000));
        EXPECT_EQ(QApplication::activeWindow(), dialog);
        EXPECT_FALSE(window->isMinimized()) << "the main window under the dialog";
    });
    pressKey(Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(driver.ran());
}

// Nobody listening (no copy runs, or one that has not set up its socket yet): the later
// start does not wait for an answer.
TEST(RunningCopyGone, ALaterStartWithoutAnswerEndsAtOnce)
{
    QTemporaryDir runtime;
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", previous); });
    EXPECT_FALSE(callRunningCopy(5000));
}

TEST(Launch, ScreenSmallerThan800By600IsRefusedWithMessage90)
{
    tessutil::msgtest::takeMessages();
    EXPECT_TRUE(checkScreen(800, 600));
    EXPECT_TRUE(tessutil::msgtest::takeMessages().isEmpty());
    EXPECT_FALSE(checkScreen(799, 600));
    EXPECT_FALSE(checkScreen(1024, 599));
    const auto messages = tessutil::msgtest::takeMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, pStr(90));
    EXPECT_EQ(messages[0].caption, u"KESTRIN");
    EXPECT_EQ(messages[0].style, tessutil::MsgOk);
    EXPECT_TRUE(messages[0].owner.isEmpty()) << "no owner";
}
