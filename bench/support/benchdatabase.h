#pragma once
// A benchmark's own installation: settings in a folder of this run only, and a fresh SQLite
// installation database made there by the installation tool, connected.

#include <QString>
#include <sql.h>

// Points this process's settings at the folder; call before the application object exists.
void useSettingsIn(const QString& folder);

// Makes the installation database in the folder (which becomes the current directory) and
// connects to it; false after a message on standard error.
bool openBenchDatabase(const QString& folder, SQLHENV* env, SQLHDBC* dbc);
