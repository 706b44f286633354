#include "recovery.h"

#include "durablefile.h"
#include "runstate.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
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

QString temporaryPath()
{
    return recoveryFilePath() + QStringLiteral(".tmp");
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
    const QString folder = recoveryFolder();
    if (!QDir().mkpath(folder))
        return false;
    // The folder holds clinical data: the owner alone may enter it.
    const QByteArray folderPath = QFile::encodeName(folder);
    if (::chmod(folderPath.constData(), S_IRWXU) != 0)
        return false;
    const QByteArray tmp = QFile::encodeName(temporaryPath());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || !tessutil::moveIntoPlace(temporaryPath(), recoveryFilePath(), true)) {
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}

RecoveryState readRecoveryFile(RecoveryRecord* record, QString* setAside)
{
    const QString path = recoveryFilePath();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return RecoveryState::None;
    QByteArray bytes;
    bool readable = false;
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileSize) {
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
    QFile::remove(recoveryFilePath());
    QFile::remove(temporaryPath());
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
}
