#pragma once
// Registry keys as settings. A key path such as "SOFTWARE\Tarnvale Rizurez\KESTRIN" names
// the organisation ("Tarnvale Rizurez") and the application ("KESTRIN"); further parts
// become a group inside the application's settings. The current user's keys live in the
// user's settings, the local machine's (the installation settings) in the system scope.

#include "tessutil_export.h"

#include <QSettings>
#include <QString>
#include <memory>

namespace tessutil {

TESSUTIL_EXPORT std::unique_ptr<QSettings> openRegistryKey(const QString& keyPath,
                                                           bool localMachine);

// Outcomes of writing a value of the current user's key.
enum UserValueWrite : int {
    ValueWritten = 0,
    KeyNotWritable = 1613,  // the key cannot be created or opened for writing
    ValueNotWritten = 1617, // the value could not be set
    FolderRefused = 1618,   // the settings folder is another account's or open to others
};
// Writes a text value under the current user's key, into a settings file and folder that
// only the user may read (made so whatever the umask). Each caller tells a failure in its
// own words, except a refused folder: that is said here, once for each folder, naming it.
TESSUTIL_EXPORT int writeUserValue(const QString& keyPath, const QString& valueName,
                                   const QString& text);

} // namespace tessutil
