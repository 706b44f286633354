#pragma once
// A benchmark's own installation: settings in a temporary folder of this run only, and there a
// fresh SQLite installation database made by the installation tool.

#include "benchenv.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <sql.h>

class BenchInstallation {
  public:
    // Points this process's settings into the folder: construct before the application object.
    BenchInstallation();
    // Closes the connection, if open() made one; the folder is removed.
    ~BenchInstallation();
    BenchInstallation(const BenchInstallation&) = delete;
    BenchInstallation& operator=(const BenchInstallation&) = delete;

    // Makes the installation database in the folder, which becomes the current directory;
    // false after a message on standard error.
    bool create();
    // create(), then connects to the database through ODBC (env, dbc).
    bool open();

    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;

  private:
    QTemporaryDir folder_;
};

// The main of a benchmark on an installation database of its own: the installation (its
// settings in place before the application object exists), a plain application object, the
// database made and connected; then body(installation)'s exit code, or 1 when the database
// could not be made.
template <typename Body> int runWithInstallation(int& argc, char** argv, Body body)
{
    BenchInstallation installation;
    QCoreApplication application(argc, argv);
    if (!installation.open())
        return 1;
    return body(installation);
}
