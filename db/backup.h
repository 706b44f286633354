#pragma once
// A consistent backup of the register, made through the database itself.
//
// SQLite: VACUUM INTO a temporary file beside the target through the open connection (a
// snapshot of committed data, whatever other workstations write meanwhile); the copy is
// attached and must pass PRAGMA integrity_check before it is moved to the target's name.
// PostgreSQL: a pg_dump archive (custom format, one consistent snapshot) written to a
// temporary file with the installation's connection values, the password passed in the
// tool's environment; the archive must list with pg_restore before it is moved into place.
// A failure leaves any earlier file of the target's name untouched. A target that is a device
// or a pipe is not replaced: the checked copy is written into it. A target that is the
// database itself or the installation's workgroup file (the same file through any link or
// spelling) is refused before anything is written.

#include "connectionstring.h"

#include <QString>
#include <functional>
#include <sql.h>

struct BackupOutcome {
    bool ok = false;
    QString error; // the database's or the tool's own text, or the system's for a file error
    // When the target is the same file as the live database or the workgroup file: that
    // file's path (the backup was refused and `error` is empty; the caller words it).
    QString liveFile;
};

// Backs up the database on the connection to `target`. `databaseFolder` is the folder the
// installation's connection values are formed with (the start-up folder).
BackupOutcome writeBackup(SQLHENV env, SQLHDBC dbc, const QString& databaseFolder,
                          const QString& target);

namespace backuptest {
// Called with the path of each SQLite copy once it is written and before it is checked, so
// that a test can damage the copy the check must then refuse. Empty: nothing is called.
void setCopyWrittenHook(std::function<void(const QString& copy)> hook);
} // namespace backuptest
