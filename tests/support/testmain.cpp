// The main of every test program: settings and private data of this process go to a
// temporary folder, Qt runs on the offscreen platform with Danish standard buttons, and
// message boxes are captured rather than shown.
#include "messagebox.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QDir(settings.path()).filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", QDir(settings.path()).filePath(QStringLiteral("machine")).toUtf8());
    // The user's private data (the recovery file of a run in progress) likewise.
    qputenv("XDG_DATA_HOME", QDir(settings.path()).filePath(QStringLiteral("data")).toUtf8());
    // The servers of this ctest run that the test asks for.
    QString error;
    if (!useTestRunServers(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tessutil::installDanishTranslations(&app);
    tessutil::msgtest::setCapture(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
