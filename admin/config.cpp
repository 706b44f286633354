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

void refuse(const QString& reason)
{
    std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(reason));
}

// A wrong value on the command line, named as the command's own.
void refuseValue(const QString& reason)
{
    std::fprintf(stderr, "kestrin-admin config: %s\n", qPrintable(reason));
}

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
        refuse(adminText(7538).arg(folder));
        return false;
    }
    if (tessutil::folderTrust(folder) != tessutil::FolderTrust::Trusted) {
        refuse(adminText(7539).arg(folder));
        return false;
    }
    QTemporaryFile temporary(QFileInfo(file).absolutePath() +
                             QStringLiteral("/.KESTRIN.conf.XXXXXX"));
    if (!temporary.open()) {
        refuse(adminText(7443).arg(file, temporary.errorString()));
        return false;
    }
    if (!setAccess(temporary.handle(), access, file))
        return false;
    if (temporary.write(text) != text.size() || !temporary.flush() ||
        ::fsync(temporary.handle()) != 0 ||
        !tessutil::moveIntoPlace(temporary.fileName(), file, true)) {
        refuse(adminText(7540).arg(file));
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
    std::printf("%s\n", qPrintable(adminText(7541).arg(file)));
    const QString connection = escaped(s.connectionTemplate);
    std::printf("%s\n", qPrintable(installSettingsHaveConnection()
                                       ? QStringLiteral("%1=%2").arg(kConnection, connection)
                                       : adminText(7542).arg(kConnection, connection)));
    std::printf("%s=%s\n", qPrintable(kUser), qPrintable(escaped(s.user)));
    std::printf("%s=%s\n", qPrintable(kPassword),
                s.password.isEmpty() ? qPrintable(adminText(7543)) : "********");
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
            refuseValue(adminText(7544));
            return 2;
        }
    }
    if (line.isSet(QStringLiteral("user"))) {
        s->user = line.value(QStringLiteral("user"));
        if (!argumentIsUtf8(s->user)) {
            refuseValue(adminText(7545).arg(notUtf8Reason(adminText(7030))));
            return 2;
        }
    }
    if (line.isSet(QStringLiteral("fast-answer-ms"))) {
        bool number = false;
        const int ms = line.value(QStringLiteral("fast-answer-ms")).toInt(&number);
        if (!number || ms < 1 || ms > kMaxFastAnswerMs) {
            refuseValue(adminText(7404).arg(kMaxFastAnswerMs));
            return 2;
        }
        s->fastAnswerMs = ms;
    }
    if (line.isSet(QStringLiteral("double-entry"))) {
        const QString value = line.value(QStringLiteral("double-entry"));
        if (value != u"on" && value != u"off") {
            refuseValue(adminText(7171).arg(value));
            return 2;
        }
        s->doubleEntry = value == u"on";
    }
    if (line.isSet(QStringLiteral("password-stdin"))) {
        QString reason;
        if (!readSecretLine(adminText(7546).toUtf8().constData(), &s->password, &reason)) {
            refuseValue(reason + u' ' + adminText(7031));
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
    refuseValue(adminText(7547).arg(refused == ConnectionValue::User
                                        ? QStringLiteral("DatabaseUser (--user)")
                                        : QStringLiteral("DatabasePassword (--password-stdin)")));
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
    std::printf("%s\n", qPrintable(adminText(7548).arg(file)));
    return 0;
}

} // namespace

int configCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("config"), adminText(7531),
                     adminText(7532).arg(installSettingsFile()));
    const QCommandLineOption connection(QStringLiteral("connection"), adminText(7533),
                                        adminText(7092));
    const QCommandLineOption user(QStringLiteral("user"), adminText(7534), adminText(7089));
    const QCommandLineOption password(QStringLiteral("password-stdin"), adminText(7535));
    const QCommandLineOption group(QStringLiteral("group"), adminText(7536), adminText(7089));
    const QCommandLineOption fastAnswer(
        QStringLiteral("fast-answer-ms"),
        adminText(7403).arg(kMaxFastAnswerMs).arg(kDefaultFastAnswerMs), QStringLiteral("N"));
    const QCommandLineOption doubleEntry(QStringLiteral("double-entry"), adminText(7170),
                                         QStringLiteral("on|off"));
    const QCommandLineOption showOption(QStringLiteral("show"), adminText(7537));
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
