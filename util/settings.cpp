#include "settings.h"

#include "messagebox.h"
#include "privateaccess.h"
#include "stringtable.h"
#include "tessutil.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessutil {

std::unique_ptr<QSettings> openRegistryKey(const QString& keyPath, bool localMachine)
{
    QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(u"SOFTWARE", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    const QString organisation = parts.value(0);
    const QString application = parts.value(1);
    auto settings = std::make_unique<QSettings>(
        localMachine ? QSettings::SystemScope : QSettings::UserScope, organisation, application);
    for (qsizetype i = 2; i < parts.size(); ++i)
        settings->beginGroup(parts[i]);
    return settings;
}

// The user's settings file before a value is written to it: its folder made the user's alone,
// the file made (or kept) readable by the user alone. The settings format replaces the file
// through a new one that takes the old file's access, so this access stays with it.
static int prepareUserFile(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!makeFolders(folder, PrivateAccess()))
        return KeyNotWritable;
    if (folderTrust(folder) != FolderTrust::Trusted) {
        // Said once for each folder: every remembered value would otherwise say it again.
        static QSet<QString> told;
        if (!told.contains(folder)) {
            told.insert(folder);
            messageBox(QApplication::activeWindow(),
                       utilString(FolderRefused).replace(QStringLiteral("%s"), folder),
                       QStringLiteral("KESTRIN"), MsgOk | MsgIconWarning);
        }
        return FolderRefused;
    }
    const int fd =
        ::open(QFile::encodeName(file).constData(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return KeyNotWritable;
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                     ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return own ? ValueWritten : KeyNotWritable;
}

int writeUserValue(const QString& keyPath, const QString& valueName, const QString& text)
{
    auto key = openRegistryKey(keyPath, false);
    if (const int prepared = prepareUserFile(key->fileName()); prepared != ValueWritten)
        return prepared;
    if (!key->isWritable())
        return KeyNotWritable;
    key->setValue(valueName, text);
    key->sync();
    return key->status() == QSettings::NoError ? ValueWritten : ValueNotWritten;
}

static bool readValue(const char* keyPath, const char* valueName, bool localMachine, char* buffer,
                      int size)
{
    if (!keyPath || !valueName || !buffer)
        return false;
    auto settings = openRegistryKey(QString::fromUtf8(keyPath), localMachine);
    const QString name = QString::fromUtf8(valueName);
    if (!settings->contains(name))
        return false;
    // A value that does not fit with its terminating NUL is not read: the buffer keeps
    // what it held rather than a value cut short.
    const QByteArray utf8 = settings->value(name).toString().toUtf8();
    if (utf8.size() + 1 > size)
        return false;
    std::memcpy(buffer, utf8.constData(), static_cast<size_t>(utf8.size()) + 1);
    return true;
}

} // namespace tessutil

using namespace tessutil;

extern "C" {

int cDoGetRegistryValue_Ex(const char* keyPath, const char* valueName, char* buffer)
{
    readValue(keyPath, valueName, false, buffer, 128);
    return 1;
}

int cDoGetRegistryValueLocalMachine(const char* keyPath, const char* valueName, char* buffer)
{
    return readValue(keyPath, valueName, true, buffer, 1024) ? 1 : 0;
}

int cDoSetRegistryValue(const char* keyPath, const char* valueName, const char* text)
{
    static const QString caption = QStringLiteral("Tarnvale Assessment");
    if (!keyPath || !valueName || !text) {
        messageBox(QApplication::activeWindow(), utilString(1613), caption, MsgOk);
        return 0;
    }
    const int written = writeUserValue(QString::fromUtf8(keyPath), QString::fromUtf8(valueName),
                                       QString::fromUtf8(text));
    // A refused folder has been named already.
    if (written != ValueWritten && written != FolderRefused)
        messageBox(QApplication::activeWindow(), utilString(written), caption, MsgOk);
    return written == KeyNotWritable || written == FolderRefused ? 0 : 1;
}
}
