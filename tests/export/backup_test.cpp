// The backup on both engines, in process and through kestrin-admin backup: a copy taken
// while another process keeps inserting persons opens, passes the integrity check and holds
// every person committed before it began; a PostgreSQL archive restores with pg_restore; a
// failed backup (or export) into a full file system leaves the earlier file untouched.
#include "backup.h"
#include "odbc.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The member order matters: runTool fills the struct with a braced list of code, out and err. The
// -1 stands in a value that no run has filled.
struct ToolRun {
    int code = -1;
    QString out, err;
};

// Runs a program to its end and hands back its exit code and both output streams, kept apart so
// that a test can search the error text alone. An empty folder leaves the child in the test's own
// working directory.
ToolRun runTool(const QString& program, const QStringList& args, const QString& folder = {})
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    // A child that reads its standard input gets end of file at once instead of waiting for input
    // that no test sends.
    p.closeWriteChannel();
    // The limit is in milliseconds, so two minutes. While it waits, QProcess also drains both
    // pipes, so a child with much output does not block on a full one.
    if (!p.waitForFinished(120000))
        p.kill();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The working directory is the installation folder, which is how a relative target such as
// "KESTRIN.mdb" comes to mean the live database in the tests below. KESTRIN_ADMIN must be a string
// literal set by the build, since QStringLiteral takes nothing else.
ToolRun admin(const QString& folder, const QStringList& args)
{
    return runTool(QStringLiteral(KESTRIN_ADMIN), args, folder);
}

// "integrity_check|persons|persons below the ID" read by the sqlite3 shell.
QString inspect(const QString& file, int belowId = 0)
{
    // The shell prints one result per line; simplified() turns the line ends into single blanks,
    // which then become bars: "ok\n300\n300\n" gives "ok|300|300". A complaint from the integrity
    // check has several words and so gives other parts than three, which is why callers check the
    // number of parts before they index them.
    return runTool(QStringLiteral("sqlite3"),
                   {file, QStringLiteral("PRAGMA integrity_check; SELECT COUNT(*) FROM "
                                         "PERSONALDATA; SELECT COUNT(*) FROM PERSONALDATA WHERE "
                                         "ID < %1;")
                              .arg(belowId)})
        .out.simplified()
        .replace(u' ', u'|');
}

// A second workstation inserting persons one transaction at a time, from ID 1000 on.
class Writer {
  public:
    // Writes the whole script first, 399,000 single INSERT statements, and then lets the sqlite3
    // shell read it. Outside an explicit transaction SQLite commits each statement by itself, so
    // the persons become visible one by one in rising order of ID.
    explicit Writer(const QString& database)
    {
        QFile script(m_dir.filePath(QStringLiteral("insert.sql")));
        script.open(QIODevice::WriteOnly);
        // Without a disk sync at each commit the inserts follow each other quickly, which keeps
        // the database busy during the backup.
        script.write("PRAGMA synchronous=OFF;\n");
        for (int id = 1000; id < 400000; ++id)
            script.write(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME) VALUES (%1, 'w');\n")
                             .arg(id)
                             .toLatin1());
        // Closing flushes the buffered lines; the shell would otherwise read a script with its end
        // missing.
        script.close();
        // -cmd sets the timeout before the script is read: the shell then waits up to 30 seconds
        // for a lock held by the backup or a count, where it would otherwise fail that INSERT and
        // leave a gap in the IDs.
        m_process.start(QStringLiteral("sqlite3"),
                        {QStringLiteral("-cmd"), QStringLiteral(".timeout 30000"), database,
                         QStringLiteral(".read ") + script.fileName()});
        m_process.waitForStarted();
    }
    // The shell has to be gone before the members are destroyed: it still reads the script in
    // m_dir and writes to the caller's database. No insert is lost that a test counts on, since
    // the counts are taken while it runs.
    ~Writer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool running() const { return m_process.state() == QProcess::Running; }

  private:
    // Declared before m_process and therefore destroyed after it, so the script's folder outlives
    // the process that reads it.
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Waits until the writer has committed some persons; the number committed so far.
int waitForWrites(TestDatabase& db)
{
    // Polls at most 2000 times with 5 ms between, about ten seconds plus the time of the queries.
    // The 0 after the loop tells the caller that the writer never got going.
    for (int i = 0; i < 2000; ++i) {
        const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")).toInt();
        if (n >= 200)
            return n;
        usleep(5000);
    }
    return 0;
}

// The database starts without persons and the writer's IDs have no gaps, so a count taken before
// the backup also says which IDs the copy must hold.
TEST(Backup, ACopyTakenDuringWritesHoldsEveryCommittedPerson)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    const QString database = QDir(db->folder()).filePath(QStringLiteral("KESTRIN.mdb"));
    QTemporaryDir target;
    const QString copy = target.filePath(QStringLiteral("KESTRIN_backup.mdb"));
    {
        // A file already stands at the target, so the backup has to replace it; were it left
        // there, the integrity check of the copy below would fail.
        QFile earlier(copy);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier backup");
    }

    // Lives to the end of the test, so the run through kestrin-admin further down also meets a
    // database that is being written.
    Writer writer(database);
    const int before = waitForWrites(*db);
    ASSERT_GT(before, 0);
    const BackupOutcome outcome = writeBackup(db->env(), db->dbc(), db->folder(), copy);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_TRUE(writer.running()) << "the writer ended before the backup; make it longer";
    // With 200 persons counted, the IDs 1000 to 1199 were committed; the copy must then show
    // exactly 200 persons below ID 1200, whatever came later.
    const QStringList seen = inspect(copy, 1000 + before).split(u'|');
    ASSERT_EQ(seen.size(), 3) << seen.join(u'|').toStdString();
    EXPECT_EQ(seen[0], QStringLiteral("ok"));
    // Persons committed between the count and the copy may be in it too, so the total is a lower
    // bound, while the count below the ID is exact.
    EXPECT_GE(seen[1].toInt(), before);
    EXPECT_EQ(seen[2].toInt(), before);

    // The same through kestrin-admin, into a name of its own; no temporary file is left.
    const int before2 = db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")).toInt();
    const QString copy2 = target.filePath(QStringLiteral("nightly.mdb"));
    const ToolRun run = admin(db->folder(), {QStringLiteral("backup"), copy2});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Uses the fresh count before2 and not the first one, because the writer has gone on in the
    // meantime.
    const QStringList seen2 = inspect(copy2, 1000 + before2).split(u'|');
    ASSERT_EQ(seen2.size(), 3);
    EXPECT_EQ(seen2[0], QStringLiteral("ok"));
    EXPECT_EQ(seen2[2].toInt(), before2);
    // Hidden files are listed as well, so a temporary file with a leading dot would also show up
    // here.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("KESTRIN_backup.mdb"), QStringLiteral("nightly.mdb")}));
}

TEST(Backup, ATargetThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    QTemporaryDir target;
    // A plain file that the second path below uses as if it were a folder, so that nothing can be
    // created beneath it.
    QFile plain(target.filePath(QStringLiteral("file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Three ways to fail: the parent folder does not exist, the parent is a file, and the target
    // is itself a folder.
    for (const QString& path : {target.filePath(QStringLiteral("missing/b.mdb")),
                                target.filePath(QStringLiteral("file/b.mdb")), target.path()}) {
        const BackupOutcome outcome = writeBackup(db->env(), db->dbc(), db->folder(), path);
        EXPECT_FALSE(outcome.ok) << path.toStdString();
        EXPECT_FALSE(outcome.error.isEmpty());
    }
    // After three failures the folder holds what it held before them, with no partial copy or
    // temporary file.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("file")});
    // A path with quotes and semicolons is a file name, nothing more.
    const QString odd = target.filePath(QStringLiteral("a'; DROP TABLE SEC; --.mdb"));
    // Pasted unescaped into an SQL statement, the quote in this name would end the string literal
    // and the rest would run as SQL.
    const BackupOutcome outcome = writeBackup(db->env(), db->dbc(), db->folder(), odd);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_TRUE(inspect(odd).startsWith(QStringLiteral("ok|")));
    // The table still answers with its count, so the DROP in the file name was not executed.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SEC")), QStringLiteral("0"));
}

// Lists a folder completely, including hidden names and what Qt calls system entries, such as
// broken links and device nodes. The sorting makes two listings comparable with a plain ==.
QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Writing a backup over the live database or its workgroup file would destroy what it is meant to
// save. The test reaches both files by several spellings and links, and then proves that the
// refusals changed nothing.
TEST(Backup, ATargetThatIsTheDatabaseOrItsWorkgroupFileIsRefused)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    const QDir folder(db->folder());
    const QString database = folder.filePath(QStringLiteral("KESTRIN.mdb"));
    const QString workgroup = folder.filePath(QStringLiteral("vadiv.mdw"));
    {
        QFile file(workgroup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("workgroup");
    }
    // The folder x must exist, since the system resolves "x/../KESTRIN.mdb" by really passing
    // through it.
    ASSERT_TRUE(folder.mkdir(QStringLiteral("x")));
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("link.mdb"));
    const QString workgroupLink = elsewhere.filePath(QStringLiteral("link.mdw"));
    const QString hardLink = elsewhere.filePath(QStringLiteral("hard.mdb"));
    ASSERT_TRUE(QFile::link(database, link));
    ASSERT_TRUE(QFile::link(workgroup, workgroupLink));
    // A hard link is a second name of the same file, and no resolving of paths or symbolic links
    // reveals that. The call needs both temporary folders on one file system, or this assertion
    // fails.
    ASSERT_EQ(
        ::link(QFile::encodeName(database).constData(), QFile::encodeName(hardLink).constData()),
        0);
    // Taken before the first attempt, so the end of the test can tell whether either name has come
    // to stand for another file.
    const auto databaseId = fileIdentity(database);
    const auto workgroupId = fileIdentity(workgroup);
    const QStringList folderBefore = entries(folder.path());
    const QStringList elsewhereBefore = entries(elsewhere.path());

    // The target is the name asked for, live the file that the outcome must point out as the one
    // in use.
    struct Case {
        QString target, live;
    };
    const Case cases[] = {
        {database, database},
        {folder.filePath(QStringLiteral("x/../KESTRIN.mdb")), database},
        {folder.path() + QStringLiteral("//./KESTRIN.mdb"), database},
        {link, database},
        {hardLink, database},
        {workgroup, workgroup},
        {workgroupLink, workgroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const BackupOutcome outcome = writeBackup(db->env(), db->dbc(), db->folder(), c.target);
        EXPECT_FALSE(outcome.ok);
        // Identities are compared and not path texts, as the outcome may spell the path in another
        // way than the test does.
        EXPECT_EQ(fileIdentity(outcome.liveFile), fileIdentity(c.live))
            << outcome.liveFile.toStdString();
    }
    // The same through kestrin-admin, with names relative to the installation folder.
    for (const QString& target :
         {QStringLiteral("KESTRIN.mdb"), QStringLiteral("./x/../KESTRIN.mdb"),
          QStringLiteral("vadiv.mdw"), link}) {
        SCOPED_TRACE(target.toStdString());
        const ToolRun run = admin(db->folder(), {QStringLiteral("backup"), target});
        EXPECT_EQ(run.code, 1);
        // The message must repeat the target as it was typed, "./x/../KESTRIN.mdb" for example,
        // and not a resolved form of it.
        EXPECT_TRUE(run.err.contains(target + QStringLiteral(": det er den samme fil som")))
            << run.err.toStdString();
    }

    // Both files are where they were, unchanged, and the open connection still writes.
    EXPECT_EQ(fileIdentity(database), databaseId);
    EXPECT_EQ(fileIdentity(workgroup), workgroupId);
    QFile file(workgroup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("workgroup"));
    {
        // Uses the connection that was open throughout the refused backups, so a database file
        // swapped or locked beneath it would be noticed.
        db::Statement stmt(db->dbc());
        ASSERT_TRUE(stmt.valid());
        EXPECT_TRUE(db::succeeded(db::execDirect(
            stmt, QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME) VALUES (5, 'efter')"))));
    }
    // One person, the one just inserted with ID 5, and none below ID 0, the default limit of
    // inspect.
    EXPECT_EQ(inspect(database), QStringLiteral("ok|1|0"));
    EXPECT_EQ(entries(folder.path()), folderBefore);
    EXPECT_EQ(entries(elsewhere.path()), elsewhereBefore);
}

// Damages done to the SQLite copy between its writing and its check.
void overwriteFrom(const QString& path, qint64 offset, qint64 bytes)
{
    // ReadWrite keeps the contents; WriteOnly alone would cut the file to nothing before the
    // damage is written. A failing assertion leaves this helper alone, and the calling test
    // carries on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    file.write(QByteArray(bytes, char(0xA5)));
}

// Each round spoils the new copy through a test hook after it is written, and expects the backup
// to notice before the copy takes the name of the earlier file.
TEST(Backup, ACopyThatFailsItsCheckNeverReplacesTheEarlierBackup)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    // Enough persons for the copy to span many pages.
    for (int id = 1; id <= 300; ++id)
        ASSERT_TRUE(db->exec(
            QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, OTHER) VALUES (%1, 'Person %1', "
                           "'%2')")
                .arg(id)
                .arg(QString(40, u'x'))));
    QTemporaryDir target;
    const QString copy = target.filePath(QStringLiteral("KESTRIN_backup.mdb"));
    {
        QFile earlier(copy);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier backup");
    }
    // The function gets the path that the hook passes on, which is the fresh copy and not the
    // target name.
    struct Damage {
        const char* name;
        std::function<void(const QString&)> apply;
    };
    // Each damage asks something else of the check. Starting at byte 100 spares SQLite's file
    // header, so the file still begins like a database. SQLite takes a file of no bytes for a
    // valid empty database, so an integrity check by itself would pass the emptied copy.
    const Damage damages[] = {
        {"the schema page overwritten", [](const QString& p) { overwriteFrom(p, 100, 4000); }},
        {"a table page overwritten",
         [](const QString& p) { overwriteFrom(p, QFileInfo(p).size() / 2, 8192); }},
        {"cut to half", [](const QString& p) { QFile::resize(p, QFileInfo(p).size() / 2); }},
        {"emptied", [](const QString& p) { QFile::resize(p, 0); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Shows that the hook really ran; a backup that failed earlier for another reason would
        // otherwise look like a damage detected.
        bool damaged = false;
        backuptest::setCopyWrittenHook([&](const QString& path) {
            damage.apply(path);
            damaged = true;
        });
        const BackupOutcome outcome = writeBackup(db->env(), db->dbc(), db->folder(), copy);
        // The hook refers to variables of this round, so it must be gone before they are, and
        // before the undamaged backup after the loop.
        backuptest::setCopyWrittenHook({});
        EXPECT_TRUE(damaged);
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.error.isEmpty());
        QFile earlier(copy);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_TRUE(earlier.readAll() == "an earlier backup") << "the earlier backup was replaced";
        // The refused copy must be removed as well, leaving the earlier backup as the sole entry.
        EXPECT_EQ(entries(target.path()), QStringList{QStringLiteral("KESTRIN_backup.mdb")});
    }
    // Undamaged, the same copy passes and takes the name.
    const BackupOutcome outcome = writeBackup(db->env(), db->dbc(), db->folder(), copy);
    // The counter-proof: with the same data and target but no damage the backup succeeds, so the
    // refusals above came from the damage.
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(inspect(copy, 1000), QStringLiteral("ok|300|300"));
}

// Runs `script` as root in a private mount namespace with a small, full file system at $1
// (the mount ends with the process); skipped where that is not possible.
bool fullFileSystemAvailable()
{
    // Being root is needed but not enough, as a container can deny root new namespaces; running
    // "true" inside one finds that out.
    return getuid() == 0 &&
           runTool(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")})
                   .code == 0;
}

ToolRun onFullFileSystem(const QString& folder, const QString& script)
{
    QTemporaryDir mount;
    // After the script, sh takes "sh" as $0, the mount folder as $1 and kestrin-admin as $2. The
    // earlier file is written before dd fills the remaining space, and dd's own error about that
    // is dropped. Exit code 99 marks a failed mount and keeps it apart from the tool's codes.
    return runTool(QStringLiteral("unshare"),
                   {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99; "
                                   "printf old > \"$1/earlier\"; "
                                   "dd if=/dev/zero of=\"$1/fill\" bs=1k 2>/dev/null; ") +
                        script,
                    QStringLiteral("sh"), mount.path(), QStringLiteral(KESTRIN_ADMIN)},
                   folder);
}

TEST(Backup, AFullFileSystemLeavesTheEarlierFileUntouched)
{
    if (!fullFileSystemAvailable())
        GTEST_SKIP() << "needs root and mount namespaces";
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    for (const char* command :
         {"\"$2\" backup \"$1/earlier\"", "\"$2\" export -o \"$1/earlier\""}) {
        SCOPED_TRACE(command);
        // The tool's exit code is saved first, because each later command overwrites $?. The file
        // system vanishes with the process, so its contents have to be printed from inside the
        // script.
        const ToolRun run = onFullFileSystem(
            db->folder(), QLatin1String(command) +
                              QStringLiteral("; rc=$?; echo; cat \"$1/earlier\"; echo; ls -A "
                                             "\"$1\"; exit $rc"));
        ASSERT_NE(run.code, 99) << run.err.toStdString();
        EXPECT_EQ(run.code, 1) << run.err.toStdString();
        // The wording depends on who meets the full disk first: SQLite speaks of a full database
        // or disk, the system of no space left, and there is a Danish text too.
        EXPECT_TRUE(run.err.contains(QStringLiteral("full")) ||
                    run.err.contains(QStringLiteral("No space")) ||
                    run.err.contains(QStringLiteral("ledig plads")))
            << run.err.toStdString();
        // Without the blank lines from echo, the output is the old contents and then the
        // directory: the two files made by the setup and no leftover.
        EXPECT_EQ(
            run.out.split(u'\n', Qt::SkipEmptyParts),
            (QStringList{QStringLiteral("old"), QStringLiteral("earlier"), QStringLiteral("fill")}))
            << run.out.toStdString();
    }
}

TEST(Backup, APostgreSQLArchiveRestoresIntoAnEmptyDatabase)
{
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server for this run";
    auto db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    // The æ in each name shows that the character encoding survives both the archive and the
    // restore.
    for (int id : {3, 8, 21})
        ASSERT_TRUE(
            db->exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME) VALUES (%1, 'Person æ%1')")
                         .arg(id)));
    QTemporaryDir target;
    const QString archive = target.filePath(QStringLiteral("KESTRIN_backup.mdb"));
    const ToolRun run = admin(db->folder(), {QStringLiteral("backup"), archive});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The password reached the tool through its environment, never its arguments.
    EXPECT_FALSE(run.err.contains(qEnvironmentVariable("KESTRIN_PG_PASSWORD")));

    // The process ID in the name keeps two test runs on one server from using the same database.
    const QString restored = QStringLiteral("kr_%1").arg(getpid());
    // The PostgreSQL client programs take the password from this variable; without it they would
    // ask for one.
    qputenv("PGPASSWORD", qgetenv("KESTRIN_PG_PASSWORD"));
    const QStringList server{QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("-p"), qEnvironmentVariable("KESTRIN_PG_PORT"),
                             QStringLiteral("-U"), QStringLiteral("kestrin")};
    ASSERT_EQ(runTool(QStringLiteral("createdb"), server + QStringList{restored}).code, 0);
    // --no-owner gives the restored objects to the connecting user, so the restore does not depend
    // on the roles recorded in the archive.
    const ToolRun restore = runTool(QStringLiteral("pg_restore"),
                                    server + QStringList{QStringLiteral("--no-owner"),
                                                         QStringLiteral("-d"), restored, archive});
    EXPECT_EQ(restore.code, 0) << restore.err.toStdString();
    // -At prints bare rows with a bar between the columns and no heading, such as "3|Person æ3".
    const ToolRun persons = runTool(
        QStringLiteral("psql"),
        server + QStringList{QStringLiteral("-At"), QStringLiteral("-d"), restored,
                             QStringLiteral("-c"),
                             QStringLiteral("SELECT ID, NAME FROM PERSONALDATA ORDER BY ID")});
    EXPECT_EQ(persons.out, QStringLiteral("3|Person æ3\n8|Person æ8\n21|Person æ21\n"))
        << persons.err.toStdString();
    // Reached even when the restore or its contents are wrong, because the checks above are
    // expectations and not assertions, so the extra database does not stay on the server.
    runTool(QStringLiteral("dropdb"), server + QStringList{restored});

    // A server that refuses the connection: the tool's own words, and no file.
    db->exec(QStringLiteral("SELECT 1"));
    // Just the stored settings get the wrong password; the test's own connection stays open.
    setInstallSettings(db->connectionTemplate(), QStringLiteral("kestrin"),
                       QStringLiteral("wrong password"));
    const QString failed = target.filePath(QStringLiteral("failed.mdb"));
    const ToolRun refused = admin(db->folder(), {QStringLiteral("backup"), failed});
    EXPECT_NE(refused.code, 0);
    EXPECT_FALSE(QFile::exists(failed));
    db->install();
    // With the settings put back, the same target now succeeds. It also leaves a file there that
    // the next refusal must not remove.
    const BackupOutcome outcome = writeBackup(db->env(), db->dbc(), db->folder(), failed);
    EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
    setInstallSettings(db->connectionTemplate(), QStringLiteral("kestrin"),
                       QStringLiteral("wrong password"));
    const BackupOutcome refusedInProcess = writeBackup(db->env(), db->dbc(), db->folder(), failed);
    EXPECT_FALSE(refusedInProcess.ok);
    // The server's reason has to reach the caller's error text, not merely the fact of a failure.
    EXPECT_TRUE(refusedInProcess.error.contains(QStringLiteral("password")))
        << refusedInProcess.error.toStdString();
    QStringList left = QDir(target.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left,
              (QStringList{QStringLiteral("KESTRIN_backup.mdb"), QStringLiteral("failed.mdb")}));
    db->install();
}

TEST(Backup, EachSubCommandAnswersHelp)
{
    // Runs in the temporary folder and not in an installation, so help and the argument checks
    // below have to work without a database.
    for (const char* command : {"backup", "export"}) {
        const ToolRun run =
            admin(QDir::tempPath(), {QLatin1String(command), QStringLiteral("--help")});
        EXPECT_EQ(run.code, 0) << command;
        EXPECT_TRUE(run.out.contains(QStringLiteral("kestrin-admin ") + QLatin1String(command)))
            << run.out.toStdString();
    }
    // Exit code 2 stands for a wrong command line, apart from the 1 of a failed or refused backup:
    // here a missing target, a group beyond the last number 10, and an unknown encoding.
    EXPECT_EQ(admin(QDir::tempPath(), {QStringLiteral("backup")}).code, 2);
    EXPECT_EQ(
        admin(QDir::tempPath(), {QStringLiteral("export"), QStringLiteral("--groups=11")}).code, 2);
    EXPECT_EQ(
        admin(QDir::tempPath(), {QStringLiteral("export"), QStringLiteral("--encoding=latin9")})
            .code,
        2);
}

} // namespace
