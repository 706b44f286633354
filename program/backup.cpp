// Backup of the database to a file the user chooses.
#include "backup.h"
#include "appstate.h"
#include "earliertests.h"
#include "messagebox.h"
#include "pstrings.h"

#include <QDir>

void backupDatabase()
{
    ProgramState& a = app();
    // At this point the current directory is the start-up folder, which holds the database.
    const QString startFolder = QDir::currentPath();
    const QString path = tessutil::saveFileName(
        a.mainWindow, {pStr(5135).replace(QStringLiteral("%s"), QStringLiteral("KESTRIN")),
                       startFolder, pStr(5137), pStr(5136), QStringLiteral("mdb")});
    if (path.isEmpty())
        return;
    const BackupOutcome outcome =
        DoBackupTo(a.connection.env, a.connection.dbc, a.startDirectory, path);
    if (outcome.ok)
        pMessage(a.mainWindow, 12);
    else if (!outcome.liveFile.isEmpty())
        pMessage(a.mainWindow,
                 pStr(5160).arg(QDir::toNativeSeparators(path),
                                QDir::toNativeSeparators(outcome.liveFile)),
                 tessutil::MsgIconWarning);
    else
        tessutil::messageBox(nullptr, outcome.error, pStr(5142), tessutil::MsgIconInformation);
}
