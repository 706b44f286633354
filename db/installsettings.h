#pragma once
// The installation's settings (local machine scope, key "SOFTWARE\Tarnvale Rizurez\KESTRIN"):
// the connection string template and the database user name and password, read at start-up
// and used only to build the connection string (the password is never shown or logged), and
// whether paper forms are keyed twice.

#include "connectionstring.h"
#include "privateaccess.h"

#include <QString>

// Answers faster than this many milliseconds are counted in the report's response times
// (setting "FastAnswerMilliseconds", 1 to 600000).
constexpr int kDefaultFastAnswerMs = 1000;
constexpr int kMaxFastAnswerMs = 600000;

struct InstallSettings {
    QString connectionTemplate; // four "%s": database, workgroup file, user, password
    QString user;
    QString password;
    int fastAnswerMs = kDefaultFastAnswerMs;
    bool doubleEntry = false; // paper forms are keyed twice ("DoubleEntry")
};

// The embedded default: the SQLite3 driver with the database file, the workgroup file,
// the user and the password.
QString defaultConnectionTemplate();
// The template for the desktop database driver of Windows installations.
QString desktopDriverTemplate();

InstallSettings readInstallSettings();
// The installation's threshold of a fast answer; the default when the setting is missing or
// out of range.
int installFastAnswerMs();

// The installation's database file and workgroup file in a folder (the folder the program
// starts in): "KESTRIN.mdb" and "vadiv.mdw".
QString databaseFileIn(const QString& folder);
QString workgroupFileIn(const QString& folder);

// The file that holds the installation settings (system scope).
QString installSettingsFile();

// The access of the files that KESTRIN writes with a person's data (reports, exports,
// backups) for the installation in `folder`: shared with the installation's group where its
// database file there is (as "kestrin-admin init --group" makes it), or, for a database on a
// server, where its settings file is; otherwise the owner's alone.
tessutil::PrivateAccess installationAccess(const QString& folder);
// Whether paper forms are keyed twice (read alone, without the account).
bool installSettingsDoubleEntry();
// Whether the settings set a connection string template of their own.
bool installSettingsHaveConnection();
// Whether the settings set the threshold of a fast answer.
bool installSettingsSetFastAnswer();
