/*
 * Looks up a group's id by name and puts a mode and group on an open descriptor, reporting
 * failures to stderr.
 */
#include "privatefile.h"

#include "adminstrings.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

bool lookUpGroup(const QString& name, gid_t* group)
{
    const struct group* g = ::getgrnam(name.toLocal8Bit().constData());
    if (!g) {
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(adminText(7436).arg(name)));
        return false;
    }
    *group = g->gr_gid;
    return true;
}

bool setAccess(int fd, const FileAccess& access, const QString& file)
{
    // The group changes before the mode, so permissions meant for the new group never reach the
    // old one. An owner of -1 leaves the owner unchanged.
    if ((access.setGroup && ::fchown(fd, static_cast<uid_t>(-1), access.group) != 0) ||
        ::fchmod(fd, access.mode) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(adminText(7437).arg(file, reason)));
        return false;
    }
    return true;
}
