#pragma once
// Files and folders that hold a person's data or the settings: the owner's alone, or also
// readable by one group where the installation is shared by several accounts, from the
// moment they are made and whatever the process's umask.

#include "tessutil_export.h"

#include <QString>
#include <sys/types.h>

namespace tessutil {

struct PrivateAccess {
    bool shared = false; // the group may read the files and enter the folders
    gid_t group = 0;
    mode_t fileMode() const { return shared ? 0640 : 0600; }
    mode_t folderMode() const { return shared ? 0750 : 0700; }
};

// The access that the files of an installation get, as its file `reference` shows it: shared
// with the file's group when that group may read it (an installation made for a group),
// otherwise the owner's alone (also when there is no such file).
TESSUTIL_EXPORT PrivateAccess accessLike(const QString& reference);

// Gives an open regular file the access: its mode, and the group where the group can be
// handed the file (otherwise the owner's mode alone). Another kind of file (a device, a
// pipe) is left as it is. False, with errno, when the mode could not be set.
TESSUTIL_EXPORT bool applyAccess(int fd, const PrivateAccess& access);

// Makes the folder and every missing folder above it with the access's folder mode. True when
// the folder exists afterwards (made now or before; an existing one is left as it is).
TESSUTIL_EXPORT bool makeFolders(const QString& path, const PrivateAccess& access);

// Why an existing folder cannot hold private files: it belongs to another account (neither
// this one nor the system's), or another account may write in it (its group or everyone).
enum class FolderTrust { Trusted, Missing, Foreign, OpenToOthers };
TESSUTIL_EXPORT FolderTrust folderTrust(const QString& path);

} // namespace tessutil
