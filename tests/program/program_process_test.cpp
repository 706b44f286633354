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
