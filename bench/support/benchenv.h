#pragma once
// The surroundings of a benchmark run, set before the application object exists, and what the
// mains of the benchmark programs share: the application object, the first argument.

#include <QDir>
#include <QString>
#include <algorithm>
#include <cstdlib>

// Draws with the offscreen window system, unless the caller chose one.
inline void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Points this process's settings (the user's and the machine's) at the folder, so that the
// run reads and writes settings of its own only.
inline void useSettingsIn(const QString& folder)
{
    qputenv("XDG_CONFIG_HOME", QDir(folder).filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", QDir(folder).filePath(QStringLiteral("machine")).toUtf8());
}

// The main of a benchmark that draws: an application object of kind App (QGuiApplication,
// QApplication) on the offscreen window system unless another is chosen, then body()'s exit
// code. The application object takes its own options out of argc and argv first.
template <typename App, typename Body> int runOffscreen(int& argc, char** argv, Body body)
{
    useOffscreenPlatform();
    App app(argc, argv);
    return body();
}

// The first argument as a number no smaller than `least`; `fallback` without an argument.
inline int intArgument(int argc, char** argv, int fallback, int least)
{
    return argc > 1 ? std::max(least, std::atoi(argv[1])) : fallback;
}
inline double numberArgument(int argc, char** argv, double fallback, double least)
{
    return argc > 1 ? std::max(least, std::atof(argv[1])) : fallback;
}

// The folder a demonstration writes its files to: the first argument, or the current directory.
inline QDir outputFolder(int argc, char** argv)
{
    return QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
}
