// kestrin-admin backup FILE: a consistent copy of the installation's database in FILE (an
// SQLite copy, or a pg_dump archive for a PostgreSQL installation). FILE is replaced only by
// a checked, complete copy.
//
// Exit codes: 0 written; 1 the backup failed (FILE untouched); 2 wrong arguments.
#include "backup.h"
#include "admincommands.h"
#include "connection.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

int adminBackup(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Tager en sikkerhedskopi af databasen i FIL: en kopi af SQLite-databasen, kontrolleret "
        "med integrity_check, eller et pg_dump-arkiv for en PostgreSQL-installation "
        "(genskabes med pg_restore). En eksisterende FIL erstattes først, når kopien er "
        "færdig og kontrolleret."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FIL"), QStringLiteral("Kopiens filnavn."));
    if (!parser.parse(QStringList{QStringLiteral("kestrin-admin backup")} + arguments)) {
        std::fprintf(stderr, "kestrin-admin: backup: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(usageText(parser, QStringLiteral("backup"))), stdout);
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        std::fputs(qPrintable(usageText(parser, QStringLiteral("backup"))), stderr);
        return 2;
    }
    const QString target = parser.positionalArguments().first();

    AdminConnection connection;
    if (!connection.open())
        return 1;
    const BackupOutcome outcome =
        DoBackupTo(connection.env, connection.dbc, QDir::currentPath(), target);
    if (!outcome.ok) {
        std::fprintf(stderr, "kestrin-admin: backup: %s\n", qPrintable(outcome.error));
        return 1;
    }
    std::fprintf(stderr, "kestrin-admin: sikkerhedskopi skrevet til %s\n", qPrintable(target));
    return 0;
}
