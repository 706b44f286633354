// kestrin-admin init: the database of a new installation.
//
// The embedded database is built in a temporary file of the same folder and moved into place
// only when it is complete; the workgroup file is moved into place before it. An init that
// fails or is killed therefore leaves either no database file or a whole installation, never
// an empty database that blocks the next attempt. Both files are readable and writable by
// their owner only, or by the owner and one group (--group) where several accounts share
// the installation.
#include "admincommands.h"
#include "adminstrings.h"
#include "commandline.h"
#include "connection.h"
#include "durablefile.h"
#include "installsettings.h"
#include "odbc.h"
#include "outputfile.h"
#include "privatefile.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

void refuse(const QString& reason)
{
    std::fprintf(stderr, "kestrin-admin: %s\n", qPrintable(reason));
}

// Whether the database already holds the register (its PERSONALDATA table answers).
bool registerExists(AdminConnection& c)
{
    db::Statement stmt(c.dbc);
    // An empty table still returns one row holding 0, so it counts as existing; a query that fails
    // gives false.
    return stmt.valid() && db::fetched(db::execDirect(stmt, "SELECT COUNT(*) FROM PERSONALDATA"));
}

// One number from a query, or -1 with the driver's message written when the query fails.
int queryNumber(AdminConnection& c, const char* sql)
{
    db::Statement stmt(c.dbc);
    db::IntColumn value;
    if (!stmt.valid() || !db::fetched(db::execDirect(stmt, QString::fromLatin1(sql))) ||
        !db::succeeded(value.bind(stmt, 1)) || !db::fetched(SQLFetch(stmt))) {
        c.printError(stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT, adminText(7001));
        return -1;
    }
    return value.get();
}

// What an existing database file holds: the installation's tables (0 to 5) and persons.
struct ExistingDatabase {
    // Stays false until the last query has succeeded, so each early return from inspect reports an
    // unreadable file.
    bool readable = false;
    int tables = 0;
    int persons = 0;
};

ExistingDatabase inspect(const QString& file)
{
    ExistingDatabase e;
    // Local to this function, so the connection is closed again before the caller goes on to
    // replace the file.
    AdminConnection c;
    if (!c.open(file))
        return e;
    // Asks SQLite's own catalogue, which answers even when none of the tables exist. The number of
    // names here must agree with the 5 that initEmbeddedDatabase takes for a complete
    // installation.
    e.tables = queryNumber(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name "
                              "IN ('PERSONALDATA', 'PASECDATA', 'NORMER', 'SEC', "
                              "'PERSONIDCOUNTER')");
    if (e.tables < 0)
        return e;
    const int register_ = queryNumber(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                         "'table' AND name = 'PERSONALDATA'");
    if (register_ < 0)
        return e;
    // Counting rows in a missing table would fail and make the file look unreadable. A database
    // without tables thus gives tables 0, persons 0 and readable true, and can be replaced.
    e.persons = register_ == 0 ? 0 : queryNumber(c, "SELECT COUNT(*) FROM PERSONALDATA");
    e.readable = e.persons >= 0;
    return e;
}

// Succeeds without touching anything when the file is already there, so its content and access
// stay as they are. On failure the temporary file is deleted with its object.
bool writeWorkgroupFile(const FileAccess& access)
{
    if (QFile::exists(workgroupPath()))
        return true;
    // The prefix must match the one initEmbeddedDatabase passes to removeAbandoned, or leftovers
    // of a killed run would stay in the folder.
    QTemporaryFile file(QDir::current().filePath(QStringLiteral(".vadiv.mdw.XXXXXX")));
    if (!file.open() || !setAccess(file.handle(), access, workgroupPath()))
        return false;
    tessutil::holdWhileBuilding(file.handle());
    file.write("KESTRIN workgroup information file\n"
               "The database user and password are settings of the installation.\n");
    // flush hands Qt's buffer to the system and fsync then forces it to disk, so the order cannot
    // be swapped. The error test also catches a write that failed earlier.
    if (!file.flush() || ::fsync(file.handle()) != 0 || file.error() != QFileDevice::NoError)
        return false;
    if (!tessutil::moveIntoPlace(file.fileName(), workgroupPath(), false))
        return QFile::exists(workgroupPath()); // another init was quicker
    // Reached only after the move, when the temporary name no longer needs deleting. The returns
    // above leave automatic removal on.
    file.setAutoRemove(false);
    return true;
}

// Runs the statements in one transaction on an open connection.
bool createTables(AdminConnection& c, const QStringList& statements)
{
    db::setAutoCommit(c.dbc, false);
    bool ok = true;
    for (const QString& sql : statements)
        if (!(ok = c.exec(sql)))
            break;
    if (ok && !(ok = db::fetched(db::commit(c.env, c.dbc))))
        c.printError(SQL_NULL_HSTMT, adminText(7455));
    if (!ok)
        db::rollback(c.env, c.dbc);
    db::setAutoCommit(c.dbc, true);
    return ok;
}

int initSharedDatabase(const QStringList& statements)
{
    AdminConnection c;
    if (!c.open())
        return 1;
    if (registerExists(c)) {
        refuse(adminText(7456));
        return 1;
    }
    if (!createTables(c, statements)) {
        refuse(adminText(7457));
        return 1;
    }
    std::printf("%s\n", qPrintable(adminText(7458)));
    return 0;
}

int initEmbeddedDatabase(const QStringList& statements, const InitOptions& options)
{
    const QString target = databasePath();
    FileAccess access;
    if (!options.group.isEmpty()) {
        if (!lookUpGroup(options.group, &access.group))
            return 2;
        access.setGroup = true;
        access.mode = 0660;
    }
    if (!settingsCarried(readInstallSettings(), target))
        return 1;
    // A link to nothing would have the files made elsewhere, or not at all: refused before
    // anything is written.
    for (const QString& file : {target, workgroupPath()}) {
        const QFileInfo info(file);
        if (info.isSymLink() && !info.exists()) {
            refuse(adminText(7459).arg(file, info.symLinkTarget()));
            return 1;
        }
    }

    const bool exists = QFileInfo::exists(target);
    if (exists) {
        const ExistingDatabase e = inspect(target);
        if (!e.readable) {
            refuse(adminText(7460).arg(target));
            return 1;
        }
        if (options.replaceEmpty && e.persons > 0) {
            refuse(adminText(7461).arg(target, QString::number(e.persons)));
            return 1;
        }
        if (!options.replaceEmpty && e.tables == 5) {
            refuse(adminText(7462).arg(target));
            return 1;
        }
        if (!options.replaceEmpty) {
            refuse(adminText(7463).arg(target));
            return 1;
        }
    }

    // What an init that was killed left: its temporary files, which nobody holds.
    tessutil::removeAbandoned(QDir::currentPath(), QStringLiteral(".KESTRIN.mdb."));
    tessutil::removeAbandoned(QDir::currentPath(), QStringLiteral(".vadiv.mdw."));
    QTemporaryFile building(QDir::current().filePath(QStringLiteral(".KESTRIN.mdb.XXXXXX")));
    if (!building.open()) {
        refuse(adminText(7464).arg(QDir::currentPath(), building.errorString()));
        return 1;
    }
    tessutil::holdWhileBuilding(building.handle());
    // The driver's journal takes the access of the database file it belongs to.
    if (!setAccess(building.handle(), access, target))
        return 1;
    bool ok = false;
    {
        AdminConnection c;
        ok = c.open(building.fileName()) && createTables(c, statements);
    }
    if (!ok) {
        refuse(adminText(7465));
        return 1;
    }
    if (!writeWorkgroupFile(access)) {
        refuse(adminText(7466).arg(workgroupPath()));
        return 1;
    }
    if (!tessutil::moveIntoPlace(building.fileName(), target, exists)) {
        refuse(adminText(errno == EEXIST ? 7462 : 7467).arg(target));
        return 1;
    }
    building.setAutoRemove(false);
    std::printf("%s\n", qPrintable(adminText(7468).arg(target)));
    return 0;
}

} // namespace

int adminInit(const InitOptions& options)
{
    if (options.upgrade) {
        if (options.replaceEmpty || !options.group.isEmpty()) {
            refuse(adminText(7008));
            return 2;
        }
        return adminUpgrade();
    }
    QStringList statements = schemaStatements(!usesEmbeddedDatabase());
    QString error;
    if (!normInsertStatements(statements, error)) {
        refuse(error);
        return 1;
    }
    if (usesEmbeddedDatabase())
        return initEmbeddedDatabase(statements, options);
    if (options.replaceEmpty || !options.group.isEmpty()) {
        refuse(adminText(7469));
        return 2;
    }
    return initSharedDatabase(statements);
}

int initCommand(const QStringList& args)
{
    CommandLine line(QStringLiteral("init"), adminText(7451), adminText(7452));
    const QCommandLineOption group(QStringLiteral("group"), adminText(7453), adminText(7089));
    const QCommandLineOption replaceEmpty(QStringLiteral("replace-empty"), adminText(7454));
    const QCommandLineOption upgrade(QStringLiteral("upgrade"), adminText(7007));
    line.addOption(group);
    line.addOption(replaceEmpty);
    line.addOption(upgrade);
    if (const auto done = line.parse(args, 0, 0))
        return *done;
    InitOptions options;
    options.group = line.value(group.names().first());
    options.replaceEmpty = line.isSet(replaceEmpty.names().first());
    options.upgrade = line.isSet(upgrade.names().first());
    return adminInit(options);
}
