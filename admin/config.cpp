// kestrin-admin config: writes the installation settings (system scope) so that nobody edits
// the file by hand. The file holds the database password, so it is readable by its owner
// (root) only, or also by one group (--group) whose members run KESTRIN; it is written whole
// in a temporary file of its folder with that access from the first byte and moved into
// place. Values are quoted by the settings format itself, so a connection string keeps its
// ';' and braces; a user name or password that the configured driver cannot be given as one
// value is refused by name, never shown.
#include "admincommands.h"
#include "adminstrings.h"
#include "commandline.h"
#include "durablefile.h"
#include "installsettings.h"
#include "privateaccess.h"
#include "privatefile.h"
#include "secretinput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kConnection = QStringLiteral("ConnectionString");
const QString kUser = QStringLiteral("DatabaseUser");
const QString kPassword = QStringLiteral("DatabasePassword");
const QString kFastAnswer = QStringLiteral("FastAnswerMilliseconds");
const QString kDoubleEntry = QStringLiteral("DoubleEntry");

// The settings as the settings format writes them, made in a private temporary folder.
QByteArray settingsText(const QString& connection, const InstallSettings& s)
{
    QTemporaryDir scratch;
    QByteArray text;
    {
        QSettings ini(scratch.filePath(QStringLiteral("KESTRIN.conf")), QSettings::IniFormat);
        if (!connection.isEmpty())
            ini.setValue(kConnection, connection);
        ini.setValue(kUser, s.user);
        ini.setValue(kPassword, s.password);
        if (s.fastAnswerMs != kDefaultFastAnswerMs)
            ini.setValue(kFastAnswer, s.fastAnswerMs);
        // Written only when on: the settings of an installation without it stay as they were.
        if (s.doubleEntry)
            ini.setValue(kDoubleEntry, true);
        ini.sync();
    }
    QFile file(scratch.filePath(QStringLiteral("KESTRIN.conf")));
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    return text;
}

// The access the settings file gets: the named group's, else that of the file it replaces
// (never readable by others), else the owner's only.
bool chooseAccess(const QString& group, const QString& file, FileAccess* access)
{
    if (!group.isEmpty()) {
        if (!lookUpGroup(group, &access->group))
            return false;
        access->setGroup = true;
        access->mode = 0640;
        return true;
    }
    struct stat st = {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0 && (st.st_mode & S_IRGRP)) {
        access->setGroup = true;
        access->group = st.st_gid;
        access->mode = 0640;
    }
    return true;
}

bool writeSettings(const QString& file, const QByteArray& text, const FileAccess& access)
{
    // The folder is made with the file's access (entered by the group that reads it); one
    // that another account owns or may write in is refused: whoever can write there could
    // replace the settings and point the database driver at a library of their choice.
    const QString folder = QFileInfo(file).absolutePath();
    tessutil::PrivateAccess folderAccess;
    folderAccess.shared = access.setGroup;
    folderAccess.group = access.group;
    if (!tessutil::makeFolders(folder, folderAccess)) {
        std::fprintf(stderr, "kestrin-admin: mappen %s kan ikke oprettes.\n", qPrintable(folder));
        return false;
    }
    if (tessutil::folderTrust(folder) != tessutil::FolderTrust::Trusted) {
        std::fprintf(stderr,
                     "kestrin-admin: mappen %s kan ændres af andre end ejeren; indstillingerne "
                     "skrives ikke der. Giv kun ejeren skriveadgang til mappen. Intet er "
                     "ændret.\n",
                     qPrintable(folder));
        return false;
    }
    QTemporaryFile temporary(QFileInfo(file).absolutePath() +
                             QStringLiteral("/.KESTRIN.conf.XXXXXX"));
    if (!temporary.open()) {
        std::fprintf(stderr, "kestrin-admin: %s kan ikke skrives: %s\n", qPrintable(file),
                     qPrintable(temporary.errorString()));
        return false;
    }
    if (!setAccess(temporary.handle(), access, file))
        return false;
    if (temporary.write(text) != text.size() || !temporary.flush() ||
        ::fsync(temporary.handle()) != 0 ||
        !tessutil::moveIntoPlace(temporary.fileName(), file, true)) {
        std::fprintf(stderr, "kestrin-admin: %s kan ikke skrives.\n", qPrintable(file));
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

// A value as one line: a line break or another control character in it, and the backslash
// that introduces them, are shown escaped, so no value can show as a line of its own.
QString escaped(const QString& value)
{
    QString text;
    for (const QChar c : value) {
        if (c == u'\\')
            text += QStringLiteral("\\\\");
        else if (c == u'\n')
            text += QStringLiteral("\\n");
        else if (c == u'\r')
            text += QStringLiteral("\\r");
        else if (c == u'\t')
            text += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Format ||
                 c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

void show()
{
    const QString file = installSettingsFile();
    InstallSettings s = readInstallSettings();
    std::printf("Indstillingsfil: %s\n", qPrintable(file));
    std::printf("%s=%s%s\n", qPrintable(kConnection), qPrintable(escaped(s.connectionTemplate)),
                installSettingsHaveConnection() ? "" : "  (standard)");
    std::printf("%s=%s\n", qPrintable(kUser), qPrintable(escaped(s.user)));
    std::printf("%s=%s\n", qPrintable(kPassword), s.password.isEmpty() ? "(intet)" : "********");
    if (installSettingsSetFastAnswer())
        std::printf("%s=%d\n", qPrintable(kFastAnswer), s.fastAnswerMs);
    if (s.doubleEntry)
        std::printf("%s\n", qPrintable(adminText(7172).arg(kDoubleEntry)));
    s.password.fill(u'\0');
}

// The settings the command line asks for, over those of the file (*templ empty: the default
// connection string). 0, or the exit code after a message.
int requestedSettings(const CommandLine& line, QString* templ, InstallSettings* s)
{
    *s = readInstallSettings();
    *templ = installSettingsHaveConnection() ? s->connectionTemplate : QString();
    if (line.isSet(QStringLiteral("connection"))) {
        *templ = line.value(QStringLiteral("connection"));
        if (templ->trimmed().isEmpty()) {
            std::fprintf(stderr, "kestrin-admin config: forbindelsesstrengen er tom.\n");
            return 2;
        }
    }
    if (line.isSet(QStringLiteral("user"))) {
        s->user = line.value(QStringLiteral("user"));
        if (!argumentIsUtf8(s->user)) {
            std::fprintf(stderr,
                         "kestrin-admin config: DatabaseUser (--user): %s Intet er "
                         "ændret.\n",
                         qPrintable(notUtf8Reason("brugernavnet")));
            return 2;
        }
    }
    if (line.isSet(QStringLiteral("fast-answer-ms"))) {
        bool number = false;
        const int ms = line.value(QStringLiteral("fast-answer-ms")).toInt(&number);
        if (!number || ms < 1 || ms > kMaxFastAnswerMs) {
            std::fprintf(stderr, "kestrin-admin config: %s\n",
                         qPrintable(adminText(7404).arg(kMaxFastAnswerMs)));
            return 2;
        }
        s->fastAnswerMs = ms;
    }
    if (line.isSet(QStringLiteral("double-entry"))) {
        const QString value = line.value(QStringLiteral("double-entry"));
        if (value != u"on" && value != u"off") {
            std::fprintf(stderr, "kestrin-admin config: %s\n",
                         qPrintable(adminText(7171).arg(value)));
            return 2;
        }
        s->doubleEntry = value == u"on";
    }
    if (line.isSet(QStringLiteral("password-stdin"))) {
        QString reason;
        if (!readSecretLine("Databasens password: ", &s->password, &reason)) {
            std::fprintf(stderr, "kestrin-admin config: %s Intet er ændret.\n", qPrintable(reason));
            return 2;
        }
    }
    return 0;
}

// Whether the driver of the template can be given the account's user and password, each as
// one value; the files' paths are judged when a workstation connects.
bool accountCarried(const QString& templ, const InstallSettings& s)
{
    const ConnectionValue refused = uncarriedConnectionValue(
        templ.isEmpty() ? defaultConnectionTemplate() : templ, databaseFileIn(QStringLiteral("/")),
        workgroupFileIn(QStringLiteral("/")), s.user, s.password);
    if (refused != ConnectionValue::User && refused != ConnectionValue::Password)
        return true;
    std::fprintf(stderr,
                 "kestrin-admin config: %s indeholder tegn, som databasedriveren ikke kan "
                 "modtage sikkert (semikolon, krøllede parenteser eller mellemrum først "
                 "eller sidst). Intet er ændret.\n",
                 refused == ConnectionValue::User ? "DatabaseUser (--user)"
                                                  : "DatabasePassword (--password-stdin)");
    return false;
}

// Writes the settings the command line asks for; 0, or the exit code after a message.
int writeRequestedSettings(const CommandLine& line)
{
    const QString file = installSettingsFile();
    InstallSettings s;
    QString templ;
    if (const int rc = requestedSettings(line, &templ, &s))
        return rc;
    FileAccess access;
    if (!accountCarried(templ, s) ||
        !chooseAccess(line.value(QStringLiteral("group")), file, &access)) {
        s.password.fill(u'\0');
        return 2;
    }
    QByteArray text = settingsText(templ, s);
    s.password.fill(u'\0');
    const bool written = !text.isEmpty() && writeSettings(file, text, access);
    text.fill('\0');
    if (!written)
        return 1;
    std::printf("Indstillingerne er gemt i %s.\n", qPrintable(file));
    return 0;
}

} // namespace

int configCommand(const QStringList& args)
{
    CommandLine line(
        QStringLiteral("config"),
        QStringLiteral("[--connection TEKST] [--user NAVN] [--password-stdin] [--group NAVN] "
                       "[--fast-answer-ms N] [--double-entry on|off] [--show]"),
        QStringLiteral("Skriver installationens indstillinger (%1), som kun ejeren (root) og "
                       "med --group én gruppe kan læse, da de rummer databasens password. "
                       "Uden valgmuligheder vises indstillingerne med passwordet skjult.")
            .arg(installSettingsFile()));
    const QCommandLineOption connection(
        QStringLiteral("connection"),
        QStringLiteral("Forbindelsesstrengen (ConnectionString); %s tager i rækkefølge "
                       "databasefilen, arbejdsgruppefilen, brugeren og passwordet, %1..%4 "
                       "dem efter plads."),
        QStringLiteral("TEKST"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("Databasens bruger (DatabaseUser)."),
                                  QStringLiteral("NAVN"));
    const QCommandLineOption password(
        QStringLiteral("password-stdin"),
        QStringLiteral("Læs databasens password (DatabasePassword) fra standard input, uden "
                       "ekko fra en terminal."));
    const QCommandLineOption group(QStringLiteral("group"),
                                   QStringLiteral("Gruppen, hvis medlemmer kører KESTRIN og må "
                                                  "læse indstillingerne."),
                                   QStringLiteral("NAVN"));
    const QCommandLineOption fastAnswer(
        QStringLiteral("fast-answer-ms"),
        adminText(7403).arg(kMaxFastAnswerMs).arg(kDefaultFastAnswerMs), QStringLiteral("N"));
    const QCommandLineOption doubleEntry(QStringLiteral("double-entry"), adminText(7170),
                                         QStringLiteral("on|off"));
    const QCommandLineOption showOption(
        QStringLiteral("show"), QStringLiteral("Vis indstillingerne med passwordet skjult."));
    for (const QCommandLineOption* o :
         {&connection, &user, &password, &group, &fastAnswer, &doubleEntry, &showOption})
        line.addOption(*o);
    if (const auto done = line.parse(args, 0, 0))
        return *done;

    const bool writing =
        line.isSet(QStringLiteral("connection")) || line.isSet(QStringLiteral("user")) ||
        line.isSet(QStringLiteral("password-stdin")) || line.isSet(QStringLiteral("group")) ||
        line.isSet(QStringLiteral("fast-answer-ms")) || line.isSet(QStringLiteral("double-entry"));
    if (writing) {
        if (const int rc = writeRequestedSettings(line))
            return rc;
    }
    if (!writing || line.isSet(QStringLiteral("show")))
        show();
    return 0;
}
