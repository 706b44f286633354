/*
 * Wraps Qt's command-line parser so that a sub-command gets its own usage text and exit codes. The
 * constructor registers the help option, callers add theirs, and parse() must come before values
 * are read. It returns an exit code when the command is finished and nothing when it should run.
 */
#include "commandline.h"

#include "adminstrings.h"

#include <QCoreApplication>
#include <cstdio>

CommandLine::CommandLine(const QString& command, const QString& synopsis,
                         const QString& description)
    : m_command(command), m_synopsis(synopsis)
{
    m_parser.setApplicationDescription(description);
    m_parser.addOption(
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, adminText(7412)));
}

QString CommandLine::usage() const
{
    // The parser's own first line names the executable's path; the tool names the command.
    QString text = m_parser.helpText();
    const qsizetype endOfFirstLine = text.indexOf(u'\n');
    text.replace(0, endOfFirstLine, adminText(7417).arg(m_command, m_synopsis).trimmed());
    return text;
}

std::optional<int> CommandLine::parse(const QStringList& args, int minArguments, int maxArguments)
{
    QString error;
    // Qt's parser skips the first word as the program's name, so one is put in front; otherwise
    // the first real argument would be lost. Help is tested before the count, so "backup --help"
    // succeeds without its FILE.
    if (!m_parser.parse(QStringList{QCoreApplication::applicationName()} + args))
        error = m_parser.errorText();
    else if (m_parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(usage()));
        return 0;
    } else if (const qsizetype n = m_parser.positionalArguments().size();
               n < minArguments || n > maxArguments)
        error = adminText(n < minArguments ? 7418 : 7419);
    if (error.isEmpty())
        return std::nullopt;
    std::fprintf(stderr, "kestrin-admin %s: %s\n\n%s", qPrintable(m_command), qPrintable(error),
                 qPrintable(usage()));
    return 2;
}
