// kestrin-admin backup FILE: a consistent copy of the installation's database in FILE (an
// SQLite copy, or a pg_dump archive for a PostgreSQL installation). FILE is replaced only by
// a checked, complete copy.
//
// Exit codes: 0 written; 1 the backup failed (FILE untouched); 2 wrong arguments.
#include "backup.h"
#include "adminaudit.h"
#include "admincommands.h"
#include "adminstrings.h"
#include "commandline.h"
#include "connection.h"

#include <QDir>
#include <cstdio>

int backupCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("backup"), adminText(7444), adminText(7521));
    line.addArgument(adminText(7444), adminText(7522));
    if (const auto done = line.parse(args, 1, 1))
        return *done;
    const QString target = line.arguments().first();

    AdminConnection connection;
    if (!openRecorded(connection, QStringLiteral("backup"), args))
        return 1;
    const BackupOutcome outcome =
        writeBackup(connection.env, connection.dbc, QDir::currentPath(), target);
    if (!outcome.liveFile.isEmpty()) {
        std::fprintf(stderr, "kestrin-admin: backup: %s\n",
                     qPrintable(adminText(7523).arg(target, outcome.liveFile)));
        return 1;
    }
    if (!outcome.ok) {
        std::fprintf(stderr, "kestrin-admin: backup: %s\n", qPrintable(outcome.error));
        return 1;
    }
    std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(adminText(7524).arg(target)));
    return 0;
}
