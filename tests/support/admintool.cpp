/*
 * Starts a program with an adjusted environment or a shell prelude where the options ask for one,
 * feeds it the input and collects its exit code and both outputs.
 */
#include "admintool.h"

#include <QProcess>
#include <QProcessEnvironment>

ToolRun runProgram(const QString& program, const QString& folder, const QStringList& args,
                   const QByteArray& input, const ToolOptions& options)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    if (!options.settings.isEmpty() || options.noDisplay) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!options.settings.isEmpty()) {
            env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       options.settings + QStringLiteral("/user"));
            env.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                       options.settings + QStringLiteral("/machine"));
        }
        if (options.noDisplay)
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(QLatin1String(name));
        p.setProcessEnvironment(env);
    }
    // The program travels as $0 and its arguments as "$@", so spaces and quotes in them need no
    // escaping. exec keeps the umask or limits set before it.
    if (options.shellSetup.isEmpty())
        p.start(program, args);
    else
        p.start(QStringLiteral("bash"),
                QStringList{QStringLiteral("-c"),
                            options.shellSetup + QStringLiteral("; exec \"$0\" \"$@\""), program} +
                    args);
    p.write(input);
    // Signals the end of input; a program that reads to the end would otherwise wait until the
    // timeout.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
