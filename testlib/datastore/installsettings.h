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

// Fills the template's four "%s" in order; "%1" to "%4" name a value by its place, so a
// template for a database server can leave out the two file paths. A value that holds ';', braces
// or blanks at its ends is enclosed in braces (inner '}' doubled) so it stays one value.
QString formatConnectionString(const QString& templ, const QString& database,
                               const QString& workgroup, const QString& user,
                               const QString& password);
