// kestrin-admin backup FILE: a consistent copy of the installation's database in FILE (an
// SQLite copy, or a pg_dump archive for a PostgreSQL installation). FILE is replaced only by
// a checked, complete copy.
//
// Exit codes: 0 written; 1 the backup failed (FILE untouched); 2 wrong arguments.
#include "backup.h"
#include "adminaudit.h"
#include "admincommands.h"
#include "commandline.h"
#include "connection.h"

#include <QDir>
#include <cstdio>

int backupCommand(const QStringList& args)
{
    CommandLine line(
        QStringLiteral("backup"), QStringLiteral("FIL"),
        QStringLiteral("Tager en sikkerhedskopi af databasen i FIL: en kopi af SQLite-databasen, "
                       "kontrolleret med integrity_check, eller et pg_dump-arkiv for en "
                       "PostgreSQL-installation (genskabes med pg_restore). En eksisterende FIL "
                       "erstattes først, når kopien er færdig og kontrolleret.\n"
                       "Afslutningskode: 0 skrevet, 1 fejlede (FIL uændret), 2 forkerte "
                       "argumenter."));
    line.addArgument(QStringLiteral("FIL"), QStringLiteral("kopiens filnavn"));
    if (const auto done = line.parse(args, 1, 1))
        return *done;
    const QString target = line.arguments().first();

    AdminConnection connection;
    if (!openRecorded(connection, QStringLiteral("backup"), args))
        return 1;
    const BackupOutcome outcome =
        writeBackup(connection.env, connection.dbc, QDir::currentPath(), target);
    if (!outcome.liveFile.isEmpty()) {
        std::fprintf(stderr,
                     "kestrin-admin: backup: sikkerhedskopien kan ikke gemmes som %s: det er den "
                     "samme fil som %s, som installationen arbejder med. Vælg et andet filnavn.\n",
                     qPrintable(target), qPrintable(outcome.liveFile));
        return 1;
    }
    if (!outcome.ok) {
        std::fprintf(stderr, "kestrin-admin: backup: %s\n", qPrintable(outcome.error));
        return 1;
    }
    std::fprintf(stderr, "kestrin-admin: sikkerhedskopi skrevet til %s\n", qPrintable(target));
    return 0;
}
