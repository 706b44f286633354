// kestrin-admin: the installation tool. It creates the database of an installation in the
// current directory and the test leaders' accounts, and scores answer lines in bulk.
#include "admincommands.h"
#include "adminstrings.h"
#include "messagebox.h"
#include "waitnotice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

struct SubCommand {
    const char* name;
    int (*run)(const QStringList& args);
    const char* summary;
    // Any number but 0 wins over summary in toolUsage, so a row whose summary is nullptr needs one
    // here; without it the usage would show the name with an empty description.
    int summaryText = 0; // the summary's number in the tool's string table, when it has one
};

// One line per sub-command; each parses its own arguments and answers its own --help.
const SubCommand kCommands[] = {
    {"init", initCommand, "opret databasen i denne mappe"},
    {"users", usersCommand, nullptr, 7020},
    {"add-user", addUserCommand, nullptr, 7054},
    {"list", listCommand, nullptr, 7100},
    {"audit", auditCommand, nullptr, 7060},
    {"score", scoreCommand, "scor svarlinjer fra en fil eller standard input"},
    {"export", exportCommand, "eksporter alle gennemførte tests som tekstfil"},
    {"backup", backupCommand, "tag en sikkerhedskopi af databasen"},
    {"config", configCommand, "skriv eller vis installationens indstillinger"},
    {"report", reportCommand, "skriv en testpersons rapport som PDF-fil"},
};

// Only builds the text; main sends it to standard output for --help and to standard error after a
// usage mistake.
QString toolUsage()
{
    QString text = QStringLiteral("Brug: kestrin-admin KOMMANDO [valgmuligheder] [argumenter]\n"
                                  "       kestrin-admin --version | --help\n\n"
                                  "Installationsværktøj til KESTRIN.\n\nKommandoer:\n");
    // The width -12 pads on the right: "init" gets eight blanks and "add-user" four, so the
    // summaries start in one column. A name of 12 characters or more would touch its summary.
    for (const SubCommand& c : kCommands)
        text += QStringLiteral("  %1%2\n")
                    .arg(QLatin1String(c.name), -12)
                    .arg(c.summaryText ? adminText(c.summaryText) : QString::fromUtf8(c.summary));
    text += QStringLiteral("\n\"kestrin-admin KOMMANDO --help\" viser kommandoens brug.\n");
    return text;
}

// A statement that waits for another workstation's lock says so once on standard error.
class ToolWaitNotice : public tessutil::WaitNotice {
  public:
    void begin() override
    {
        std::fprintf(stderr, "kestrin-admin: databasen er låst af en anden arbejdsstation; "
                             "venter, til den bliver fri ...\n");
        std::fflush(stderr);
    }
    void poll() override {}
    void end() override {}
};

} // namespace

int main(int argc, char** argv)
{
    // Comes before the parser because the kind of application depends on the raw argv[1]: report
    // gets a graphical one. Qt keeps a reference to argc, so it must live as long as app.
    const std::unique_ptr<QCoreApplication> app = adminApplication(argc, argv);
    QCoreApplication& application = *app;
    QCoreApplication::setApplicationName(QStringLiteral("kestrin-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRIN_VERSION));
    tessutil::installDanishTranslations(&application);
    ToolWaitNotice waitNotice;
    // The address of a local is handed over; it stays valid because the sub-command returns before
    // main does.
    tessutil::setWaitNotice(&waitNotice);

    // With "report 5 --help" the words are report, 5 and --help, and the help option stays unset
    // here; with "--help report" it is set and the tool's own usage is printed.
    QCommandLineParser parser;
    // Everything from the sub-command's name on belongs to the sub-command.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Vis denne hjælp."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Vis versionen."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("kommando"), {});
    // parse() only records an error, where process() would print and exit by itself; this way an
    // unknown option gets the tool's usage and exit code 2.
    if (!parser.parse(application.arguments())) {
        std::fprintf(stderr, "kestrin-admin: %s\n\n%s", qPrintable(parser.errorText()),
                     qPrintable(toolUsage()));
        return 2;
    }
    if (parser.isSet(version)) {
        std::printf("kestrin-admin %s\n", KESTRIN_VERSION);
        return 0;
    }
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(toolUsage()));
        return 0;
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        std::fprintf(stderr, "%s", qPrintable(toolUsage()));
        return 2;
    }
    // Names match exactly, case included, and mid(1) drops the name, so args starts with the
    // sub-command's own first argument.
    for (const SubCommand& c : kCommands)
        if (words.first() == QLatin1String(c.name))
            return c.run(words.mid(1));
    std::fprintf(stderr, "kestrin-admin: ukendt kommando \"%s\".\n\n%s", qPrintable(words.first()),
                 qPrintable(toolUsage()));
    return 2;
}
