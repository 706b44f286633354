#include "backup.h"

#include "installsettings.h"
#include "odbc.h"
#include "outputfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <sys/stat.h>

namespace {

std::function<void(const QString&)>& copyWrittenHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QString dbmsName(SQLHDBC dbc)
{
    char name[128] = {};
    SQLSMALLINT length = 0;
    if (!db::fetched(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length)))
        return {};
    return QString::fromLatin1(name);
}

// The files a backup must never replace: the database file the SQLite connection has open
// and the installation's database and workgroup files in its folder.
QStringList liveFiles(SQLHDBC dbc, const QString& databaseFolder, bool sqlite)
{
    QStringList files{databaseFileIn(databaseFolder), workgroupFileIn(databaseFolder)};
    if (!sqlite)
        return files;
    db::Statement stmt(dbc);
    db::LongTextColumn file;
    if (stmt.valid() &&
        db::succeeded(db::execDirect(stmt, QStringLiteral("PRAGMA database_list"))) &&
        db::succeeded(file.bind(stmt, 3)))
        while (db::fetched(SQLFetch(stmt)))
            if (!file.value().isEmpty())
                files << file.value();
    return files;
}

// The live file that `target` already is (the same device and inode, so also through a
// symbolic or hard link or another spelling of the path); empty when it is none of them.
QString liveFileAt(const QString& target, const QStringList& live)
{
    struct stat t = {};
    if (::stat(QFile::encodeName(target).constData(), &t) != 0)
        return {};
    for (const QString& file : live) {
        struct stat s = {};
        if (::stat(QFile::encodeName(file).constData(), &s) == 0 && s.st_dev == t.st_dev &&
            s.st_ino == t.st_ino)
            return file;
    }
    return {};
}

QString diagnostic(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt)
{
    const QString text = db::firstDiagnostic(env, dbc, stmt).message;
    return text.isEmpty() ? QStringLiteral("Error i databasanrop.") : text;
}

// Runs a statement with one text parameter; the driver's text in *error when it fails.
bool execWithPath(SQLHENV env, SQLHDBC dbc, const QString& sql, const QString& path, QString* error)
{
    db::Statement stmt(dbc);
    db::TextParam param(path);
    if (!stmt.valid() || !db::succeeded(db::prepare(stmt, sql)) ||
        !db::succeeded(param.bind(stmt, 1, SQLULEN(param.utf8.size() + 1))) ||
        !db::fetched(db::execute(stmt))) {
        *error = diagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
        return false;
    }
    return true;
}

// The copy opens as the register and passes the integrity check.
bool checkSQLiteCopy(SQLHENV env, SQLHDBC dbc, const QString& path, QString* error)
{
    if (!execWithPath(env, dbc, QStringLiteral("ATTACH DATABASE ? AS KESTRIN_BACKUP_CHECK"), path,
                      error))
        return false;
    bool ok = false;
    {
        db::Statement stmt(dbc);
        db::LongTextColumn verdict;
        if (stmt.valid() &&
            db::succeeded(db::execDirect(
                stmt, QStringLiteral("PRAGMA KESTRIN_BACKUP_CHECK.integrity_check"))) &&
            db::succeeded(verdict.bind(stmt, 1)) && db::fetched(SQLFetch(stmt))) {
            ok = verdict.value() == u"ok";
            if (!ok)
                *error = verdict.value();
        } else {
            *error = diagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
        }
    }
    if (ok) {
        db::Statement stmt(dbc);
        ok = stmt.valid() &&
             db::succeeded(db::execDirect(
                 stmt, QStringLiteral("SELECT COUNT(*) FROM KESTRIN_BACKUP_CHECK.PERSONALDATA")));
        if (!ok)
            *error = diagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
    }
    db::Statement detach(dbc);
    if (detach.valid())
        db::execDirect(detach, QStringLiteral("DETACH DATABASE KESTRIN_BACKUP_CHECK"));
    return ok;
}

BackupOutcome backupSQLite(SQLHENV env, SQLHDBC dbc, const QString& copy)
{
    BackupOutcome outcome;
    if (!execWithPath(env, dbc, QStringLiteral("VACUUM INTO ?"), copy, &outcome.error))
        return outcome;
    if (copyWrittenHook())
        copyWrittenHook()(copy);
    outcome.ok = checkSQLiteCopy(env, dbc, copy, &outcome.error);
    return outcome;
}

// Runs a PostgreSQL client tool with the connection values in its environment only.
bool runTool(const QString& tool, const QStringList& args, const ConnectionValues& values,
             QString* error)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        *error = QStringLiteral("%1 findes ikke på denne maskine.").arg(tool);
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    auto set = [&environment](const char* name, const QString& value) {
        if (value.isEmpty())
            environment.remove(QLatin1String(name));
        else
            environment.insert(QLatin1String(name), value);
    };
    set("PGHOST", values.host);
    set("PGPORT", values.port);
    set("PGDATABASE", values.database);
    set("PGUSER", values.user);
    set("PGPASSWORD", values.password);
    set("PGSSLMODE", values.sslmode);
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("20"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(args);
    process.start();
    if (!process.waitForStarted() || !process.waitForFinished(-1) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString text = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        *error = text.isEmpty() ? process.errorString() : text;
        return false;
    }
    return true;
}

BackupOutcome backupPostgreSQL(const QString& databaseFolder, const QString& file)
{
    BackupOutcome outcome;
    InstallSettings settings = readInstallSettings();
    const ConnectionValues values = parseConnectionString(
        formatConnectionString(settings.connectionTemplate, databaseFileIn(databaseFolder),
                               workgroupFileIn(databaseFolder), settings.user, settings.password));
    settings.password.fill(u'\0');
    outcome.ok = runTool(QStringLiteral("pg_dump"),
                         {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                          QStringLiteral("--file=") + file},
                         values, &outcome.error) &&
                 runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, values,
                         &outcome.error);
    return outcome;
}

} // namespace

void backuptest::setCopyWrittenHook(std::function<void(const QString& copy)> hook)
{
    copyWrittenHook() = std::move(hook);
}

BackupOutcome writeBackup(SQLHENV env, SQLHDBC dbc, const QString& databaseFolder,
                          const QString& target)
{
    BackupOutcome outcome;
    const bool postgres = dbmsName(dbc).contains(u"PostgreSQL", Qt::CaseInsensitive);
    outcome.liveFile = liveFileAt(target, liveFiles(dbc, databaseFolder, !postgres));
    if (!outcome.liveFile.isEmpty())
        return outcome;
    // The copy is made under a name of its own beside the target, so the move is one step
    // on the same file system and an unfinished copy never carries the target's name. A
    // device or a pipe gets the copy once it is checked, built in the database's folder.
    tessutil::OutputFile file(target);
    file.setAccess(installationAccess(databaseFolder));
    file.stageStreamsIn(databaseFolder);
    if (!file.open()) {
        outcome.error = file.errorString();
        return outcome;
    }
    if (postgres)
        outcome = backupPostgreSQL(databaseFolder, file.temporaryPath());
    else
        outcome = backupSQLite(env, dbc, file.temporaryPath());
    // The copy failed, or its last bytes, the flush or the move did: the target's name and
    // the reason.
    if (!outcome.ok)
        file.fail(outcome.error);
    else
        outcome.ok = file.commit();
    if (!outcome.ok)
        outcome.error = file.errorString();
    return outcome;
}
