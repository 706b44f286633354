#pragma once
// The installation's settings (local machine scope, key "SOFTWARE\Tarnvale Rizurez\KESTRIN"):
// the connection string template and the database user name and password. They are read
// at start-up and used only to build the connection string; the password is never shown
// or logged.

#include <QString>

struct InstallSettings {
    QString connectionTemplate; // four "%s": database, workgroup file, user, password
    QString user;
    QString password;
};

// The embedded default: the SQLite3 driver with the database file, the workgroup file,
// the user and the password.
QString defaultConnectionTemplate();
// The template for the desktop database driver of Windows installations.
QString desktopDriverTemplate();

InstallSettings readInstallSettings();

// The installation's database file and workgroup file in a folder (the folder the program
// starts in): "KESTRIN.mdb" and "vadiv.mdw".
QString databaseFileIn(const QString& folder);
QString workgroupFileIn(const QString& folder);

// The file that holds the installation settings (system scope).
QString installSettingsFile();
// Whether the settings set a connection string template of their own.
bool installSettingsHaveConnection();

// The four values of a connection string template, in the order of its "%s".
enum class ConnectionValue { Database, Workgroup, User, Password, None };

// The first value that the template uses and that its driver cannot be given as one value,
// or None. A value that holds ';', braces or blanks at its ends needs braces around it,
// and not every driver reads them: the SQLite3 driver reads none (everything after a ';'
// would become keys of their own), psqlODBC only around the password (its user name would
// arrive with the braces). A NUL ends the string early for every driver.
ConnectionValue uncarriedConnectionValue(const QString& templ, const QString& database,
                                         const QString& workgroup, const QString& user,
                                         const QString& password);

// Fills the template's four "%s" in order; "%1" to "%4" name a value by its place, so a
// template for a database server can leave out the two file paths. A value that holds ';', braces
// or blanks at its ends is enclosed in braces (inner '}' doubled) so it stays one value. When
// the driver cannot carry a value the template uses (uncarriedConnectionValue), the result is
// empty: no connection is made with a string whose keys a value could have changed.
QString formatConnectionString(const QString& templ, const QString& database,
                               const QString& workgroup, const QString& user,
                               const QString& password);
