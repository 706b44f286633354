#include "recovery.h"

#include "privateaccess.h"
#include "runstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxFileSize = kMaxRecoveryFileSize;

// Writes all bytes to a descriptor, through interruptions and short writes.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The temporary copies a writer makes beside the file: the file's name and a random part.
const QString kTemporaryPrefix = QStringLiteral("afbrudt-test.kestrin.ny-");

// The recovery folder, opened for use (and with `make` made owner-only where it is missing);
// refused (-1) when it is not a folder of this account's own, such as a link to another
// place, whose target's access is never changed.
int openRecoveryFolder(bool make)
{
    const QString folder = recoveryFolder();
    const QByteArray path = QFile::encodeName(folder);
    if (make &&
        (!tessutil::makeFolders(QFileInfo(folder).absolutePath(), tessutil::PrivateAccess()) ||
         (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)))
        return -1;
    const int dir = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return -1;
    struct stat st {};
    // The folder holds clinical data: the owner alone may enter it.
    if (::fstat(dir, &st) != 0 || st.st_uid != ::geteuid() ||
        ((st.st_mode & 07777) != S_IRWXU && ::fchmod(dir, S_IRWXU) != 0)) {
        ::close(dir);
        return -1;
    }
    return dir;
}

// Removes the temporary copies in the folder that no writer holds: what a writer that was
// killed left.
void removeAbandonedCopies(int dir)
{
    const QDir folder(recoveryFolder());
    for (const QString& name : folder.entryList({kTemporaryPrefix + QStringLiteral("*")},
                                                QDir::Files | QDir::System | QDir::Hidden)) {
        const QByteArray entry = QFile::encodeName(name);
        const int fd =
            ::openat(dir, entry.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        ::unlinkat(dir, entry.constData(), 0);
        if (fd >= 0)
            ::close(fd);
    }
}

// A new temporary copy under a random name in the folder, owner-only and held while it is
// written; -1 when none could be made.
int createTemporaryCopy(int dir, QByteArray* name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *name = QFile::encodeName(kTemporaryPrefix) +
                QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        const int fd =
            ::openat(dir, name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace

RecoveryRecord recoveryOf(const RunModel& m)
{
    RecoveryRecord r;
    r.runType = m.runType;
    r.person = m.person;
    if (m.runType == RunPaperForm)
        r.item = m.paperCursor;
    else
        r.item = m.windowMode == ModeItems ? m.targetItem : m.currentItem;
    r.highestItem = m.highestItem;
    r.exampleAnswers = m.exampleAnswers;
    r.answers = m.answers;
    r.keying = m.keying;
    if (m.runType == RunOnScreen)
        r.times = m.responseClock.times();
    return r;
}

bool runNeedsRecovery(const RunModel& m)
{
    // A completed run that could not be stored is kept until it is.
    if (m.newRun && m.unstored)
        return true;
    if (!m.newRun || m.storedMode != 0)
        return false;
    // From the first item page (or the paper form) on: before it nothing has been answered.
    return m.windowMode == ModeItems || m.windowMode == ModePaperForm ||
           m.answers != freshAnswers();
}

QString recoveryFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("KESTRIN"));
}

QString recoveryFilePath()
{
    return QDir(recoveryFolder()).filePath(QStringLiteral("afbrudt-test.kestrin"));
}

bool writeRecoveryFile(const QByteArray& bytes)
{
    const int dir = openRecoveryFolder(true);
    if (dir < 0)
        return false;
    removeAbandonedCopies(dir);
    QByteArray name;
    const int fd = createTemporaryCopy(dir, &name);
    bool ok =
        fd >= 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    const QByteArray target = QFile::encodeName(QFileInfo(recoveryFilePath()).fileName());
    ok = ok && ::renameat(dir, name.constData(), dir, target.constData()) == 0;
    if (ok) {
        // The new name reaches the disk with the folder's entry.
        ::fsync(dir);
    } else if (fd >= 0) {
        ::unlinkat(dir, name.constData(), 0);
    }
    ::close(dir);
    return ok;
}

RecoveryState readRecoveryFile(RecoveryRecord* record, QString* setAside)
{
    const QString path = recoveryFilePath();
    const QByteArray name = QFile::encodeName(path);
    // Only a folder of this account's own is read: a file planted through a link or in
    // another account's folder is never taken for a run.
    struct stat folder {};
    if (::lstat(QFile::encodeName(recoveryFolder()).constData(), &folder) != 0 ||
        !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid())
        return RecoveryState::None;
    // Not blocking: a pipe at the file's place must not hold up the start.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return RecoveryState::None;
    QByteArray bytes;
    bool readable = false;
    if (fd >= 0) {
        struct stat st {};
        // Only a regular file of this account's own is trusted.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_size <= kMaxFileSize) {
            bytes.resize(qsizetype(st.st_size));
            qsizetype done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += n;
            }
            readable = done == bytes.size();
        }
        ::close(fd);
    }
    if (readable && decodeRecovery(bytes, record))
        return RecoveryState::Found;
    // Set aside under a name of its own that no earlier damaged file holds.
    QString aside = path + QStringLiteral(".beskadiget");
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".beskadiget-%1").arg(n);
    if (::rename(name.constData(), QFile::encodeName(aside).constData()) != 0)
        aside.clear();
    if (setAside)
        *setAside = aside;
    return RecoveryState::Damaged;
}

void removeRecoveryFile()
{
    const int dir = openRecoveryFolder(false);
    if (dir < 0)
        return;
    ::unlinkat(dir, QFile::encodeName(QFileInfo(recoveryFilePath()).fileName()).constData(), 0);
    removeAbandonedCopies(dir);
    ::close(dir);
}

void dropRunRecovery(RunModel& m)
{
    if (!m.recoveryWritten.isEmpty()) {
        removeRecoveryFile();
        m.recoveryWritten.clear();
    }
}

void keepRunRecovery(RunModel& m)
{
    if (!runNeedsRecovery(m)) {
        dropRunRecovery(m);
        return;
    }
    const QByteArray bytes = encodeRecovery(recoveryOf(m));
    if (bytes == m.recoveryWritten)
        return;
    if (writeRecoveryFile(bytes))
        m.recoveryWritten = bytes;
    else
        m.recoveryFailed = true;
}
