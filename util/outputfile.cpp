#include "outputfile.h"

#include "durablefile.h"
#include "stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessutil {

namespace {

enum OutputText : int {
    TxtCannotWrite = 1640,   // "%s kan ikke skrives: %s"
    TxtNoFolder = 1641,      // "mappen %s findes ikke"
    TxtIsFolder = 1642,      // "det er en mappe"
    TxtLinkToNothing = 1643, // "det er en symbolsk henvisning til %s, som ikke findes"
};

// The text with each "%s" replaced by the next value.
QString filled(int id, const QStringList& values)
{
    QString text = utilString(id);
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

// The database journals a temporary database file can have beside it.
const char* const kJournals[] = {"-journal", "-wal", "-shm"};

bool isSuffixCharacter(QChar c)
{
    return c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The six characters mkstemp puts at the end of a temporary name.
bool isTemporarySuffix(QStringView text)
{
    return text.size() == 6 && std::all_of(text.begin(), text.end(), isSuffixCharacter);
}

void unlinkPath(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// Writes all of `size` bytes; 0, or the errno of the write that failed.
int writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

void holdWhileBuilding(int fd)
{
    ::flock(fd, LOCK_EX);
}

void removeAbandoned(const QString& folder, const QString& prefix)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QStringView rest = QStringView(name).mid(prefix.size());
        if (isTemporarySuffix(rest)) {
            const QByteArray path = QFile::encodeName(dir.filePath(name));
            // Never follows a link, never waits on a pipe planted under such a name.
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0)
                continue;
            struct stat st = {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                for (const char* journal : kJournals)
                    ::unlink((path + journal).constData());
                ::unlink(path.constData());
            }
            ::close(fd);
            continue;
        }
        // A journal whose file is gone: its builder died between the two removals.
        for (const char* journal : kJournals) {
            const QLatin1String suffix(journal);
            if (rest.size() == 6 + suffix.size() && rest.endsWith(suffix) &&
                isTemporarySuffix(rest.left(6)) &&
                !QFileInfo::exists(dir.filePath(name.chopped(suffix.size()))))
                unlinkPath(dir.filePath(name));
        }
    }
}

// The device the file is written through: every write reaches the system's write call
// (through a buffer of its own), and the first failure sticks, so a short file is never
// taken for a whole one.
class OutputFile::Device : public QIODevice {
  public:
    explicit Device(int fd) : m_fd(fd) { QIODevice::open(QIODevice::WriteOnly); }
    ~Device() override { QIODevice::close(); }
    bool isSequential() const override { return true; }
    void close() override
    {
        flushBuffer();
        QIODevice::close();
    }
    // Writes what is buffered; false once any write failed.
    bool flushBuffer()
    {
        if (m_error == 0 && !m_buffer.isEmpty())
            m_error = writeAll(m_fd, m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return m_error == 0;
    }
    int failure() const { return m_error; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_error != 0)
            return -1;
        m_buffer.append(data, qsizetype(length));
        if (m_buffer.size() >= kBufferSize && !flushBuffer()) {
            setErrorString(QString::fromLocal8Bit(std::strerror(m_error)));
            return -1;
        }
        return length;
    }

  private:
    static constexpr qsizetype kBufferSize = 64 * 1024;
    int m_fd;
    int m_error = 0;
    QByteArray m_buffer;
};

OutputFile::OutputFile(const QString& target, bool standardOutputDash)
    : m_target(target), m_dash(standardOutputDash)
{
}

OutputFile::~OutputFile()
{
    cancel();
}

bool OutputFile::fail(const QString& reason)
{
    removeTemporary();
    if (m_streamFd >= 0)
        ::close(m_streamFd);
    m_streamFd = -1;
    m_reason = reason;
    return false;
}

QString OutputFile::errorString() const
{
    return m_reason.isEmpty() ? QString() : filled(TxtCannotWrite, {m_target, m_reason});
}

bool OutputFile::failErrno(int error)
{
    return fail(QString::fromLocal8Bit(std::strerror(error)));
}

bool OutputFile::createTemporary(const QString& folder, const QString& name)
{
    const QString prefix = QStringLiteral(".%1.").arg(name);
    removeAbandoned(folder, prefix);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray pattern =
            QFile::encodeName(QDir(folder).filePath(prefix + QStringLiteral("XXXXXX")));
        // mkostemp makes the file owner-only, whatever the umask.
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return failErrno(errno);
        holdWhileBuilding(fd);
        // A file shared with the installation's group is handed to it before any byte.
        if (m_access.shared && !applyAccess(fd, m_access)) {
            const int error = errno;
            ::unlink(pattern.constData());
            ::close(fd);
            return failErrno(error);
        }
        // Another process's clean-up may have removed the file between its creation and the
        // lock; the name must still lead to this file.
        struct stat mine = {}, named = {};
        if (::fstat(fd, &mine) == 0 && ::stat(pattern.constData(), &named) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
            m_fd = fd;
            m_temporary = QFile::decodeName(pattern);
            return true;
        }
        ::close(fd);
    }
    return failErrno(EEXIST);
}

void OutputFile::removeTemporary()
{
    m_device.reset();
    if (!m_temporary.isEmpty()) {
        const QByteArray path = QFile::encodeName(m_temporary);
        for (const char* journal : kJournals)
            ::unlink((path + journal).constData());
        ::unlink(path.constData());
        m_temporary.clear();
    }
    if (m_fd >= 0 && m_fd != m_streamFd)
        ::close(m_fd);
    m_fd = -1;
}

bool OutputFile::open()
{
    m_reason.clear();
    if (m_dash && m_target == u"-") {
        m_streamFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_streamFd < 0)
            return failErrno(errno);
        m_fd = m_streamFd;
        return true;
    }
    const QByteArray path = QFile::encodeName(m_target);
    struct stat st = {};
    if (m_target.isEmpty())
        return failErrno(ENOENT);
    if (::lstat(path.constData(), &st) == 0)
        return openExisting(path, st);
    if (errno == ENOENT)
        return openMissing();
    return failErrno(errno);
}

bool OutputFile::openExisting(const QByteArray& path, struct stat st)
{
    if (S_ISLNK(st.st_mode) && ::stat(path.constData(), &st) != 0) {
        if (errno != ENOENT)
            return failErrno(errno);
        return fail(filled(TxtLinkToNothing, {QFileInfo(m_target).symLinkTarget()}));
    }
    if (S_ISDIR(st.st_mode))
        return fail(utilString(TxtIsFolder));
    if (!S_ISREG(st.st_mode)) {
        // A device, a pipe: written straight through, never replaced.
        m_streamFd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (m_streamFd < 0)
            return failErrno(errno);
        if (m_stagingFolder.isEmpty()) {
            m_fd = m_streamFd;
            return true;
        }
        return createTemporary(m_stagingFolder, QFileInfo(m_target).fileName());
    }
    // A link to a file replaces the file it leads to, and stays a link.
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return failErrno(errno);
    const QFileInfo info(QFile::decodeName(resolved));
    return openReplacing(info.absolutePath(), info.fileName());
}

bool OutputFile::openMissing()
{
    // The folder as the system finds it, never a tidied spelling: "none/../t" with no
    // folder "none" names nothing, and must not become the file "t" beside it.
    const qsizetype slash = m_target.lastIndexOf(u'/');
    const QString folder =
        slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : m_target.left(slash));
    const QString name = m_target.mid(slash + 1);
    struct stat dir = {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0) {
        const QString named =
            QDir::isAbsolutePath(folder) ? folder : QDir::currentPath() + u'/' + folder;
        return errno == ENOENT ? fail(filled(TxtNoFolder, {named})) : failErrno(errno);
    }
    if (!S_ISDIR(dir.st_mode))
        return failErrno(ENOTDIR);
    if (name.isEmpty() || name == u"." || name == u".." || m_target.endsWith(u'/'))
        return fail(utilString(TxtIsFolder));
    return openReplacing(folder, name);
}

bool OutputFile::openReplacing(const QString& folder, const QString& name)
{
    m_final = QDir(folder).filePath(name);
    return createTemporary(folder, name);
}

QIODevice* OutputFile::device()
{
    if (!m_device && m_fd >= 0)
        m_device = std::make_unique<Device>(m_fd);
    return m_device.get();
}

bool OutputFile::prepare()
{
    if (m_fd < 0)
        return m_reason.isEmpty() ? failErrno(EBADF) : false;
    if (m_device && !m_device->flushBuffer())
        return failErrno(m_device->failure());
    m_device.reset();
    if (!m_temporary.isEmpty()) {
        if (::fsync(m_fd) != 0)
            return failErrno(errno);
        if (!holdThroughSecondDescriptor())
            return false;
    }
    m_prepared = true;
    return true;
}

bool OutputFile::commit()
{
    if (!m_prepared && !prepare())
        return false;
    m_prepared = false;
    if (m_temporary.isEmpty()) {
        // Straight through: the stream's end is the last word.
        return closeStream();
    }
    if (m_streamFd >= 0) {
        // The checked copy goes to the stream whole.
        if (!copyToStream())
            return false;
        removeTemporary();
        return closeStream();
    }
    if (!moveIntoPlace(m_temporary, m_final, true))
        return failErrno(errno);
    m_temporary.clear();
    ::close(m_fd);
    m_fd = -1;
    return true;
}

bool OutputFile::holdThroughSecondDescriptor()
{
    const int held = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    const int closed = ::close(m_fd);
    const int closeError = errno;
    m_fd = held;
    if (held < 0)
        return failErrno(errno);
    if (closed != 0 && closeError != EINTR)
        return failErrno(closeError);
    return true;
}

bool OutputFile::copyToStream()
{
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return failErrno(errno);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failErrno(errno);
        if (n == 0)
            return true;
        if (const int error = writeAll(m_streamFd, buffer, n); error != 0)
            return failErrno(error);
    }
}

bool OutputFile::closeStream()
{
    const int fd = m_streamFd;
    m_streamFd = m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return failErrno(errno);
    return true;
}

bool commitTogether(OutputFile& first, OutputFile& second)
{
    if (!first.prepare() || !second.prepare()) {
        first.cancel();
        second.cancel();
        return false;
    }
    if (!first.commit()) {
        second.cancel();
        return false;
    }
    return second.commit();
}

void OutputFile::cancel()
{
    m_prepared = false;
    removeTemporary();
    if (m_streamFd >= 0)
        ::close(m_streamFd);
    m_streamFd = -1;
}

} // namespace tessutil
