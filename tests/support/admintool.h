#pragma once
// Running kestrin-admin as an installer, a maintainer or a nightly job runs it: the real
// binary in a folder, input on its standard input, its exit code and both outputs kept.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ToolRun {
    int code = -1;
    QString out, err;
};

struct ToolOptions {
    // Bash commands that run first, in the same process (such as "umask 000").
    QString shellSetup;
    // A folder that holds the tool's installation settings (XDG_CONFIG_HOME and
    // XDG_CONFIG_DIRS below it); empty: those of this process.
    QString settings;
    // Without a display of any kind (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset).
    bool noDisplay = false;
};

// The options that run bash commands first.
inline ToolOptions afterShell(const QString& commands)
{
    ToolOptions options;
    options.shellSetup = commands;
    return options;
}

// Runs the program in `folder` with the input, and waits up to two minutes for it.
ToolRun runProgram(const QString& program, const QString& folder, const QStringList& args,
                   const QByteArray& input = {}, const ToolOptions& options = {});

#ifdef KESTRIN_ADMIN
// The same for kestrin-admin, whose path the test program is built with.
inline ToolRun runAdmin(const QString& folder, const QStringList& args,
                        const QByteArray& input = {}, const ToolOptions& options = {})
{
    return runProgram(QStringLiteral(KESTRIN_ADMIN), folder, args, input, options);
}
#endif
