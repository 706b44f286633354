/*
 * Gives a finished file its final name by a rename and then flushes the folder that holds it.
 */
#include "durablefile.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tessutil {

bool moveIntoPlace(const QString& from, const QString& to, bool replace)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    // Plain rename replaces an existing target in one step. With RENAME_NOREPLACE the kernel
    // refuses one itself, leaving no gap between a check and the move.
    const int rc = replace ? ::rename(source.constData(), target.constData())
                           : ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                                         RENAME_NOREPLACE);
    if (rc != 0)
        return false;
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace tessutil
