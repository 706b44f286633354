#pragma once
// The surroundings of a benchmark run, set before the application object exists.

#include <QDir>
#include <QString>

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
