#pragma once
// Files of an installation that hold secrets (the database, the settings with the database
// password): made with the access they keep from the first byte, and moved into place whole.

#include <QString>
#include <sys/types.h>

struct FileAccess {
    mode_t mode = 0600; // owner only unless a group shares the file
    bool setGroup = false;
    gid_t group = 0;
};

// The group of that name; false with a message when there is none.
bool lookUpGroup(const QString& name, gid_t* group);

// Gives the open file its mode and group; false with a message naming `file`.
bool setAccess(int fd, const FileAccess& access, const QString& file);
