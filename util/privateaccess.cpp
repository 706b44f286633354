#include "privateaccess.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessutil {

PrivateAccess accessLike(const QString& reference)
{
    PrivateAccess access;
    struct stat st {};
    if (::stat(QFile::encodeName(reference).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & S_IRGRP)) {
        access.shared = true;
        access.group = st.st_gid;
    }
    return access;
}

// Sets the mode (and the group) of an open file or folder; the owner's mode alone when the
// group cannot be handed the file.
static bool setMode(int fd, const PrivateAccess& access, bool folder)
{
    PrivateAccess given = access;
    if (given.shared && ::fchown(fd, static_cast<uid_t>(-1), given.group) != 0)
        given.shared = false;
    return ::fchmod(fd, folder ? given.folderMode() : given.fileMode()) == 0;
}

bool applyAccess(int fd, const PrivateAccess& access)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    return !S_ISREG(st.st_mode) || setMode(fd, access, false);
}

bool makeFolders(const QString& path, const PrivateAccess& access)
{
    const QByteArray full = QFile::encodeName(path);
    for (qsizetype end = 1; end <= full.size(); ++end) {
        if (end < full.size() && full[end] != '/')
            continue;
        const QByteArray part = full.left(end);
        if (::mkdir(part.constData(), access.folderMode()) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Made now: its mode exactly, whatever the umask took away or left.
        const int fd = ::open(part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool set = setMode(fd, access, true);
        ::close(fd);
        if (!set)
            return false;
    }
    struct stat st {};
    return ::stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

FolderTrust folderTrust(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return FolderTrust::Missing;
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return FolderTrust::Foreign;
    // Everyone, or a group other than this account's own.
    if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid()))
        return FolderTrust::OpenToOthers;
    return FolderTrust::Trusted;
}

} // namespace tessutil
