#pragma once
// The installation tool's command line. The tool dispatches on its first word; each
// sub-command then parses its own options and arguments with a parser of its own and
// answers --help with its usage.

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

class CommandLine {
  public:
    // `synopsis` follows "kestrin-admin COMMAND" in the usage line, e.g. "[--group NAVN]".
    CommandLine(const QString& command, const QString& synopsis, const QString& description);
    void addOption(const QCommandLineOption& option) { m_parser.addOption(option); }
    void addArgument(const QString& name, const QString& description, const QString& syntax = {})
    {
        m_parser.addPositionalArgument(name, description, syntax);
    }
    // Parses the words after the sub-command's name. Returns the exit code when the command
    // is already done: 0 after --help (usage on standard output), 2 after a wrong option or
    // a wrong number of arguments (reason and usage on standard error). Returns nothing when
    // the command is to run.
    std::optional<int> parse(const QStringList& args, int minArguments, int maxArguments);

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList arguments() const { return m_parser.positionalArguments(); }
    QString usage() const;

  private:
    QCommandLineParser m_parser;
    QString m_command;
    QString m_synopsis;
};
