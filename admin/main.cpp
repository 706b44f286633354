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
    int summary; // the summary's number in the tool's string table
};

// One line per sub-command; each parses its own arguments and answers its own --help.
const SubCommand kCommands[] = {
    // clang-format off
    {"init", initCommand, 7450},
    {"users", usersCommand, 7020},
    {"add-user", addUserCommand, 7054},
    {"list", listCommand, 7100},
    {"audit", auditCommand, 7060},
    {"score", scoreCommand, 7480},
    {"export", exportCommand, 7500},
    {"backup", backupCommand, 7520},
    {"config", configCommand, 7530},
    {"report", reportCommand, 7560},
    // clang-format on
};

QString toolUsage()
{
    QString text = adminText(7410) + u'\n';
    for (const SubCommand& c : kCommands)
        text +=
            QStringLiteral("  %1%2\n").arg(QLatin1String(c.name), -12).arg(adminText(c.summary));
    text += u'\n' + adminText(7411) + u'\n';
    return text;
}

// A statement that waits for another workstation's lock says so once on standard error.
class ToolWaitNotice : public tessutil::WaitNotice {
  public:
    void begin() override
    {
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(adminText(7416)));
        std::fflush(stderr);
    }
    void poll() override {}
    void end() override {}
};

} // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QCoreApplication> app = adminApplication(argc, argv);
    QCoreApplication& application = *app;
    QCoreApplication::setApplicationName(QStringLiteral("kestrin-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRIN_VERSION));
    tessutil::installDanishTranslations(&application);
    ToolWaitNotice waitNotice;
    tessutil::setWaitNotice(&waitNotice);

    QCommandLineParser parser;
    // Everything from the sub-command's name on belongs to the sub-command.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, adminText(7412));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     adminText(7413));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(adminText(7414), {});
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
    for (const SubCommand& c : kCommands)
        if (words.first() == QLatin1String(c.name))
            return c.run(words.mid(1));
    std::fprintf(stderr, "kestrin-admin: %s\n\n%s", qPrintable(adminText(7415).arg(words.first())),
                 qPrintable(toolUsage()));
    return 2;
}
