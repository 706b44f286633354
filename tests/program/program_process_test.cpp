// The program as a process: one copy per user, and the screen-size check.
#include "mainwindow.h"
#include "messagebox.h"
#include "pstrings.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(lockFile); }, 10000));
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    startProgram(second, db->folder(), runtime.path());
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);

    // A copy that ended without cleaning up does not keep the next one out.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(lockFile));
    QProcess third;
    startProgram(third, db->folder(), runtime.path());
    EXPECT_FALSE(third.waitForFinished(1500)) << "the next copy runs";
    third.kill();
    third.waitForFinished(10000);
}

TEST(Launch, ScreenSmallerThan800By600IsRefusedWithMessage90)
{
    tessutil::msgtest::takeMessages();
    EXPECT_TRUE(DoCheckScreen(800, 600));
    EXPECT_TRUE(tessutil::msgtest::takeMessages().isEmpty());
    EXPECT_FALSE(DoCheckScreen(799, 600));
    EXPECT_FALSE(DoCheckScreen(1024, 599));
    const auto messages = tessutil::msgtest::takeMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, pStr(90));
    EXPECT_EQ(messages[0].caption, u"KESTRIN");
    EXPECT_EQ(messages[0].style, tessutil::MsgOk);
    EXPECT_TRUE(messages[0].owner.isEmpty()) << "no owner";
}
