// Backup of the database to a file the user chooses.
#include "backup.h"
#include "dberrorbox.h"
#include "earliertests.h"
#include "messagebox.h"
#include "programaudit.h"
#include "pstrings.h"

#include <QDir>
#include <QFileInfo>

void backupDatabase(QWidget* owner, const DbConnection& connection, const QString& startDirectory)
{
    // At this point the current directory is the start-up folder, which holds the database.
    const QString startFolder = QDir::currentPath();
    const QString path = tessutil::saveFileName(
        owner, {pStr(5135).replace(QStringLiteral("%s"), QStringLiteral("KESTRIN")), startFolder,
                pStr(5137), pStr(5136), QStringLiteral("mdb")});
    if (path.isEmpty())
        return;
    // The backup is recorded before anything is copied: a backup that the audit trail cannot
    // record is not made. (On SQLite the copy then holds its own row.)
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!DoShowDbError(owner, recordAction(connection, db::AuditAction::Backup, 0, shownPath,
                                           pStr(5171).arg(shownPath))))
        return;
    const BackupOutcome outcome = writeBackup(connection.env, connection.dbc, startDirectory, path);
    if (outcome.ok)
        pMessage(owner, 12);
    else if (!outcome.liveFile.isEmpty())
        pMessage(owner,
                 pStr(5160).arg(QDir::toNativeSeparators(path),
                                QDir::toNativeSeparators(outcome.liveFile)),
                 tessutil::MsgIconWarning);
    else
        tessutil::messageBox(nullptr, outcome.error, pStr(5142), tessutil::MsgIconInformation);
}
