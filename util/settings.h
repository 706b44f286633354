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

} // namespace tessutil
