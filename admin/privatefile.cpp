/*
 * Turns a group name into its number and sets group and mode on an already open file, reporting
 * failures on standard error.
 */
#include "privatefile.h"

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
        std::fprintf(stderr, "kestrin-admin: gruppen %s findes ikke. Intet er ændret.\n",
                     qPrintable(name));
        return false;
    }
    *group = g->gr_gid;
    return true;
}

bool setAccess(int fd, const FileAccess& access, const QString& file)
{
    // The uid -1 leaves the owner unchanged. The group is set first, so the mode's group bits
    // never open the file to its former group.
    if ((access.setGroup && ::fchown(fd, static_cast<uid_t>(-1), access.group) != 0) ||
        ::fchmod(fd, access.mode) != 0) {
        std::fprintf(stderr, "kestrin-admin: adgangen til %s kan ikke sættes: %s\n",
                     qPrintable(file), std::strerror(errno));
        return false;
    }
    return true;
}
