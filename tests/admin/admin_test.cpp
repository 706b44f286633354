// The installation tool as an installer runs it: the real binary in a folder of its own.
#include "admintool.h"
#include "installsettings.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Runs the built kestrin-admin as a process of its own, usually in a temporary folder, and checks
// exit code, output, files left behind and rows stored. Rows are read back through isql or
// TestDatabase, not through the tool under test. In these tests 0 means done, 1 a refusal or
// failure due to the database, settings or folder, and 2 bad arguments or input. The settings file
// outlives a single test, so tests clear or write it before the tool runs. PrintTo shows a QString
// as text in failure messages; it stays outside the anonymous namespace because GoogleTest finds
// it by argument-dependent lookup.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The rows of one query's single column, as isql prints them below the column's name.
QStringList isql(const QString& connection, const QByteArray& query)
{
    QProcess p;
    // -k takes a whole connection string instead of a data source name, -b drops the prompts, and
    // -d with -c prints bare columns under a line of names. Without -b and -d the output would
    // hold frames and prompts that the parsing below does not expect.
    p.start(QStringLiteral("isql"), {QStringLiteral("-k"), connection, QStringLiteral("-b"),
                                     QStringLiteral("-d|"), QStringLiteral("-c")});
    p.write(query + '\n');
    // End of input is what makes isql leave after the one query; without it the wait below would
    // run to its limit.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // The output ends in a line break, so the split gives an empty last item: "LASTID\n0\n"
    // becomes "LASTID", "0", "" and finally the list "0".
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Drops the column name. A query without rows, or one that printed nothing at all, gives an
    // empty list, so a caller that expects rows sees the failure in its comparison.
    return lines.mid(1);
}

// A connection independent of the installation settings. It carries no NoCreat, so the driver may
// create a missing file: check that the database exists before connecting where that matters.
QString sqliteConnection(const QString& folder)
{
    return QStringLiteral("DRIVER=SQLite3;Database=%1/KESTRIN.mdb;").arg(folder);
}

// No installation settings: the embedded default.
void clearInstallSettings()
{
    // XDG_CONFIG_DIRS is used whole as one path, so the test environment must set it to a single
    // folder. A missing file is no error here: the result of remove is not looked at.
    QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_DIRS"))
                      .filePath(QStringLiteral("Tarnvale Rizurez/KESTRIN.conf")));
}

// What an installation folder holds after init: "" when no database file, "whole" when the
// database has its six tables, 52 norm rows and the counter and the workgroup file is
// there, otherwise a description of what is wrong.
std::string installationState(const QString& folder)
{
    // Has to come before the query, since connecting to a missing file could create it and turn
    // "nothing there" into a broken installation.
    if (!QFile::exists(folder + QStringLiteral("/KESTRIN.mdb")))
        return "";
    // One string sums up the database, so one connection is enough. A missing table makes the
    // whole query fail and an empty counter table makes the sum NULL; both differ from the
    // expected text.
    const QStringList state =
        isql(sqliteConnection(folder),
             "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table') || '/' || "
             "(SELECT COUNT(*) FROM NORMER) || '/' || (SELECT LASTID FROM PERSONIDCOUNTER)");
    // "7/52/0" reads as seven tables, 52 rows in NORMER and a last ID of 0, so this holds only
    // until the first person is added.
    if (state != QStringList{QStringLiteral("7/52/0")})
        return "database holds " + state.join(u' ').toStdString();
    if (!QFile::exists(folder + QStringLiteral("/vadiv.mdw")))
        return "no workgroup file";
    return "whole";
}

// Permission bits and group of a file, as one pair so that a test can compare both at once. 07777
// cuts away the file type and keeps the set-ID and sticky bits, so an unexpected one of those
// fails the comparison too.
std::pair<unsigned, gid_t> fileAccess(const QString& file)
{
    // Zeroed first, because stat leaves it unfilled on failure: a missing file then reads as mode
    // 0, which matches none of the modes the tests expect.
    struct stat st = {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return {st.st_mode & 07777, st.st_gid};
}

// A login role of the test server with that password and the rights on the test's tables.
QString createRole(TestDatabase& db, const char* prefix, const QString& password)
{
    // Roles belong to the whole server, not to one database, so the process number keeps runs side
    // by side apart: "kt_role" in process 812 becomes kt_role_812.
    const QString role = QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(::getpid());
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and cannot
    // stand in a function that returns a QString.
    EXPECT_TRUE(db.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role)));
    // The password is put between single quotes as it is, so callers must not pass one that
    // contains a quote.
    EXPECT_TRUE(db.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password)));
    // PostgreSQL grants this on the tables that exist at the moment, so the role has to be made
    // after the tables.
    EXPECT_TRUE(
        db.exec(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(role)));
    return role;
}

} // namespace

// A first init creates both files, a second one refuses. That nothing was changed is checked by
// the bytes of the file, not by the message alone.
TEST(Admin, InitMakesTheDatabaseOnceAndIsqlSeesIt)
{
    QTemporaryDir dir;
    clearInstallSettings();
    ToolRun first = runAdmin(dir.path(), {QStringLiteral("init")});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("KESTRIN.mdb"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("vadiv.mdw"))));

    // Read inside a lambda so that the file is closed again before the second init runs.
    const QByteArray before = [&] {
        QFile f(dir.filePath(QStringLiteral("KESTRIN.mdb")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ToolRun second = runAdmin(dir.path(), {QStringLiteral("init")});
    // An existing installation gives 1, not 2: the command line was right, the folder's state was
    // not.
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.err,
              QStringLiteral("kestrin-admin: databasen %1 findes allerede. Intet er ændret.\n")
                  .arg(dir.filePath(QStringLiteral("KESTRIN.mdb"))));
    QFile f(dir.filePath(QStringLiteral("KESTRIN.mdb")));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);

    const QString connection = sqliteConnection(dir.path());
    // Sorted by name, as SQLite promises no order otherwise. Comparing the whole list also catches
    // a table too many.
    EXPECT_EQ(isql(connection, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              QStringList({"AUDITLOG", "NORMER", "PASECDATA", "PERSONALDATA", "PERSONIDCOUNTER",
                           "RESPONSETIMES", "SEC"}));
    EXPECT_EQ(isql(connection, "SELECT LASTID FROM PERSONIDCOUNTER"), QStringList{"0"});
    EXPECT_EQ(isql(connection, "SELECT COUNT(*) FROM NORMER"), QStringList{"52"});
    EXPECT_EQ(isql(connection, "SELECT COUNT(*) FROM PERSONALDATA"), QStringList{"0"});
}

// The password mixes a non-ASCII letter, a quote and a semicolon, so it would show up faulty
// encoding or SQL quoting. With seven characters it lies inside the limits of 3 to 9.
TEST(Admin, AddUserStoresTheHashedFormOnly)
{
    QTemporaryDir dir;
    clearInstallSettings();
    ASSERT_EQ(runAdmin(dir.path(), {QStringLiteral("init")}).code, 0);

    ToolRun added =
        runAdmin(dir.path(), {QStringLiteral("add-user"), QStringLiteral("lone")}, "Sø'd;9x\n");
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    // The password must not be echoed on standard output either.
    EXPECT_FALSE(added.out.contains(QStringLiteral("Sø'd;9x")));
    const QString connection = sqliteConnection(dir.path());
    const QStringList stored = isql(connection, "SELECT PASSWORD FROM SEC WHERE USERID = 'lone'");
    ASSERT_EQ(stored.size(), 1);
    // The prefix is that of an encoded Argon2id hash; the check after it makes sure the plain text
    // is not carried along in the same value.
    EXPECT_TRUE(stored[0].startsWith(QStringLiteral("$argon2id$"))) << stored[0].toStdString();
    EXPECT_FALSE(stored[0].contains(QStringLiteral("Sø'd;9x")));

    // Refusals, run in the folder that already holds the user "lone". The lengths sit just outside
    // the limits: two characters are too few, ten too many. Code 1 is kept for the name already
    // taken; the other cases are faults in the input or arguments and give 2.
    struct Case {
        QStringList args;
        // Two inputs depend on how they are written. The one with a NUL states its length of 6, as
        // a plain C string would end at "ab". The Latin-1 one is split in two literals, since the
        // digits of "123" would otherwise be read as part of the escape \xe5.
        QByteArray input;
        int code;
        const char* reason;
    } refused[] = {
        {{"add-user", "lone"}, "andet12\n", 1, "brugeren lone findes allerede. Intet er ændret."},
        {{"add-user", "ab"}, "hemmelig\n", 2, "brugernavnet skal have 3 til 9 tegn."},
        {{"add-user", "anden"}, "ab\n", 2, "passwordet skal have 3 til 9 tegn."},
        // Ten characters could never be typed at the login.
        {{"add-user", "anden"}, "0123456789\n", 2, "passwordet skal have 3 til 9 tegn."},
        // Latin-1 "æøå" would be stored as replacement characters and never match again.
        {{"add-user", "anden"},
         "\xe6\xf8\xe5"
         "123\n",
         2,
         "passwordet er ikke gyldig UTF-8"},
        {{"add-user", "anden"}, QByteArray("ab\0cd\n", 6), 2, "passwordet indeholder et NUL-tegn."},
        {{"add-user"}, {}, 2, "kestrin-admin add-user: der mangler et argument."},
        {{"add-user", "anden", "mere"}, {}, 2, "kestrin-admin add-user: for mange argumenter."},
        {{"add-user", "--admin", "anden"}, {}, 2, "Ukendt valgmulighed 'admin'."},
        {{"frobnicate"}, {}, 2, "kestrin-admin: ukendt kommando \"frobnicate\"."},
    };
    // The reason is looked for anywhere in standard error, so usage text around it does not
    // matter.
    for (const Case& c : refused) {
        ToolRun r = runAdmin(dir.path(), c.args, c.input);
        EXPECT_EQ(r.code, c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason)))
            << c.args.join(u' ').toStdString() << "\n"
            << r.err.toStdString();
    }
    // Only the first user is there: none of the refused calls stored "anden", "ab" or a second
    // "lone".
    EXPECT_EQ(isql(connection, "SELECT USERID FROM SEC"), QStringList{"lone"});
}

TEST(Admin, EveryCommandAnswersHelpAndTheToolItsVersion)
{
    QTemporaryDir dir;
    clearInstallSettings();
    ToolRun version = runAdmin(dir.path(), {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, QStringLiteral("kestrin-admin 1.0\n"));

    ToolRun help = runAdmin(dir.path(), {"--help"});
    EXPECT_EQ(help.code, 0);
    // The pattern asks for a line that starts with two spaces and the command name followed by a
    // space, so a mention of "init" in running text does not count.
    for (const char* command : {"init", "add-user", "score", "config"})
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))))
            << command << "\n"
            << help.out.toStdString();
    // Without a command the tool prints the same text as for --help, but on standard error and
    // with code 2, so a script that forgot the command notices.
    ToolRun bare = runAdmin(dir.path(), {});
    EXPECT_EQ(bare.code, 2);
    EXPECT_EQ(bare.err, help.out);

    // A new command belongs in both of these lists.
    for (const char* command : {"init", "add-user", "score", "config"}) {
        ToolRun r = runAdmin(dir.path(), {QLatin1String(command), "--help"});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_TRUE(
            r.out.startsWith(QStringLiteral("Brug: kestrin-admin %1").arg(QLatin1String(command))))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("--help"))) << r.out.toStdString();
    }
    // Help does not run the command.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(Admin, InitOnASharedServerCreatesTheSameTablesOnce)
{
    // TestDatabase runs the same init code against a fresh PostgreSQL database.
    std::unique_ptr<TestDatabase> db;
    MAKE_TEST_DATABASE_OR_SKIP(db, Engine::PostgreSQL);
    // The same 52 norm rows and counter start as in the SQLite installation.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM NORMER"), "52");
    EXPECT_EQ(db->scalar("SELECT LASTID FROM PERSONIDCOUNTER"), "0");
    // The tool reads the same settings: a second init changes nothing.
    db->install();
    // A different, empty folder, so the refusal below can only come from the tables on the server
    // and not from a file found on the spot.
    QTemporaryDir other;
    ToolRun again = runAdmin(other.path(), {QStringLiteral("init")});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(
        again.err,
        QStringLiteral("kestrin-admin: databasen har allerede tabellerne. Intet er ændret.\n"));
    // With settings that point at a server, init must not leave an SQLite database in the folder
    // it was started in.
    EXPECT_FALSE(QFile::exists(other.filePath(QStringLiteral("KESTRIN.mdb"))));
}

// Checks that init is all or nothing when its process dies at an arbitrary moment: after a kill
// the folder holds no database or a complete installation, and the next init works in both cases.
TEST(Admin, KilledInitLeavesNothingOrAWholeInstallation)
{
    clearInstallSettings();
    // How the kills fell out. The two numbers are printed and not asserted, because they depend on
    // the speed of the machine.
    int whole = 0, none = 0;
    for (int i = 0; i < 100; ++i) {
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(KESTRIN_ADMIN), {QStringLiteral("init")});
        // The delay counts from a process that is really running; otherwise early kills could hit
        // before there is anything to kill.
        ASSERT_TRUE(p.waitForStarted());
        // Kills spread over the start, the build and the move into place of an init.
        std::this_thread::sleep_for(std::chrono::microseconds(1600 * i));
        // Sends SIGKILL, which the tool cannot catch, so no cleanup code of its own runs. With
        // delays from 0 to 99 * 1600 = 158400 microseconds, late rounds may find init already
        // finished, which counts as whole.
        p.kill();
        // Waits until the process is gone, so that nothing writes to the folder while its state is
        // read.
        p.waitForFinished();
        // Has to be taken before the next init, which changes the folder and whose expected exit
        // code depends on this state.
        const std::string state = installationState(dir.path());
        ASSERT_TRUE(state.empty() || state == "whole") << "kill " << i << ": " << state;
        (state.empty() ? none : whole)++;
        // Never blocked: the next init makes the installation or finds it whole.
        ToolRun again = runAdmin(dir.path(), {QStringLiteral("init")});
        // After "" the init has work to do and gives 0; after "whole" it refuses with 1 as for any
        // existing database.
        EXPECT_EQ(again.code, state.empty() ? 0 : 1) << again.err.toStdString();
        EXPECT_EQ(installationState(dir.path()), "whole");
        // The killed init's temporary files are gone with it.
        EXPECT_EQ(folderEntries(dir.path()), QStringList({"KESTRIN.mdb", "vadiv.mdw"}));
    }
    std::printf("100 kills: %d left nothing, %d a whole installation\n", none, whole);
}

TEST(Admin, FailedInitLeavesNoFileBehind)
{
    // A file size limit of 16 KiB makes the driver fail to write the database at the commit.
    clearInstallSettings();
    QTemporaryDir dir;
    // The limit is inherited by the tool. XFSZ is ignored because passing the limit would by
    // default kill the process; ignored, the write returns an error that the tool can report and
    // clean up after.
    ToolRun r = runAdmin(dir.path(), {QStringLiteral("init")}, {},
                         afterShell(QStringLiteral("trap '' XFSZ; ulimit -f 16")));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("kestrin-admin: databasen kan ikke gemmes: [SQLite]disk I/O "
                                    "error\nkestrin-admin: databasen blev ikke oprettet. Intet er "
                                    "ændret.\n"));
    // Neither file may remain, including the workgroup file, which is small enough to fit under
    // the limit.
    EXPECT_EQ(folderEntries(dir.path()), QStringList());
    // The limit lifted, the same folder takes an installation.
    EXPECT_EQ(runAdmin(dir.path(), {QStringLiteral("init")}).code, 0);
    EXPECT_EQ(installationState(dir.path()), "whole");
}

// One folder goes through a row of states, and each step builds on the one before: empty file,
// whole installation, installation with a person and a missing table, and last a file that is no
// database.
TEST(Admin, UnfinishedDatabaseIsNamedAndReplacedOnlyWithoutPersons)
{
    clearInstallSettings();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KESTRIN.mdb"));
    // Used twice: for the empty file and for the database that lost a table. Both must give the
    // same message, since both lack tables.
    const QString unfinished =
        QStringLiteral("kestrin-admin: databasen %1 er en ufærdig installation: den mangler "
                       "tabeller (måske blev en tidligere \"kestrin-admin init\" afbrudt). "
                       "Erstat den med \"kestrin-admin init --replace-empty\". Intet er ændret.\n")
            .arg(file);
    // What a killed init of the earlier kind left: a valid database without tables.
    QFile(file).open(QIODevice::WriteOnly);
    ToolRun r = runAdmin(dir.path(), {QStringLiteral("init")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, unfinished);
    // SQLite accepts a file of 0 bytes as an empty database. The size still being 0 shows that the
    // refused init did not fill in tables on its own.
    EXPECT_EQ(QFileInfo(file).size(), 0);
    r = runAdmin(dir.path(), {QStringLiteral("init"), QStringLiteral("--replace-empty")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(installationState(dir.path()), "whole");

    // A whole installation without persons is replaced; one with a person never.
    r = runAdmin(dir.path(), {QStringLiteral("init"), QStringLiteral("--replace-empty")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The person has to go in before SEC is dropped to get the case that matters: the database
    // counts as unfinished, yet holds data that must not be lost.
    isql(sqliteConnection(dir.path()), "INSERT INTO PERSONALDATA (ID, NAME) VALUES (7, 'Bo')");
    isql(sqliteConnection(dir.path()), "DROP TABLE SEC");
    r = runAdmin(dir.path(), {QStringLiteral("init")});
    // Plain init still points to --replace-empty, which then refuses below because of the person.
    EXPECT_EQ(r.err, unfinished);
    r = runAdmin(dir.path(), {QStringLiteral("init"), QStringLiteral("--replace-empty")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("kestrin-admin: databasen %1 rummer 1 testpersoner og "
                                    "erstattes ikke. Intet er ændret.\n")
                         .arg(file));
    // Reads the row itself, as a database replaced by mistake would also be a valid one, only
    // without Bo.
    EXPECT_EQ(isql(sqliteConnection(dir.path()), "SELECT NAME FROM PERSONALDATA"),
              QStringList{"Bo"});

    // A file that is no database is not replaced either.
    QFile::remove(file);
    {
        // The inner block closes the file at its end, which writes out buffered data; the tool
        // would otherwise find a file shorter than 4096 bytes.
        QFile junk(file);
        junk.open(QIODevice::WriteOnly);
        junk.write(QByteArray(4096, 'x'));
    }
    r = runAdmin(dir.path(), {QStringLiteral("init"), QStringLiteral("--replace-empty")});
    // The number of persons cannot be counted in such a file, so --replace-empty treats it as one
    // to keep.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("kestrin-admin: databasen kan ikke læses: [SQLite]file is not "
                                    "a database (26)\nkestrin-admin: %1 kan ikke læses som "
                                    "database. Intet er ændret.\n")
                         .arg(file));
    EXPECT_EQ(QFileInfo(file).size(), 4096);
    // vadiv.mdw is left from the installation made earlier in this test. No other name may appear,
    // so a refused replacement leaves no temporary file.
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"KESTRIN.mdb", "vadiv.mdw"}));
}

// Two kinds of access: without --group the files are for the owner alone, with it the named group
// may read and write as well.
TEST(Admin, InstallationFilesAreTheOwnersOrSharedWithOneGroup)
{
    clearInstallSettings();
    // Even under an umask that lets everyone read and write.
    QTemporaryDir own;
    // With umask 000 nothing is masked away, so a file created with the usual 0666 would be seen
    // here. 0600 can only come out if the tool sets the mode itself.
    ASSERT_EQ(
        runAdmin(own.path(), {QStringLiteral("init")}, {}, afterShell(QStringLiteral("umask 000")))
            .code,
        0);
    for (const char* name : {"KESTRIN.mdb", "vadiv.mdw"})
        EXPECT_EQ(fileAccess(own.filePath(QLatin1String(name))).first, 0600u) << name;

    // A group this account may hand files to: its own primary group.
    const struct group* g = ::getgrgid(::getegid());
    ASSERT_TRUE(g);
    QTemporaryDir shared;
    ToolRun r = runAdmin(
        shared.path(),
        {QStringLiteral("init"), QStringLiteral("--group"), QString::fromLocal8Bit(g->gr_name)}, {},
        afterShell(QStringLiteral("umask 000")));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Mode and group are compared together: 0660 is only right when the files also belong to the
    // group asked for.
    for (const char* name : {"KESTRIN.mdb", "vadiv.mdw"})
        EXPECT_EQ(fileAccess(shared.filePath(QLatin1String(name))),
                  (std::pair<unsigned, gid_t>(0660u, g->gr_gid)))
            << name;

    QTemporaryDir unknown;
    r = runAdmin(unknown.path(), {QStringLiteral("init"), QStringLiteral("--group"),
                                  QStringLiteral("ingen-saadan-gruppe")});
    // An unknown group is a faulty argument, hence 2, and it is found out before either file is
    // created.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, QStringLiteral("kestrin-admin: gruppen ingen-saadan-gruppe findes ikke. Intet "
                                    "er ændret.\n"));
    EXPECT_EQ(folderEntries(unknown.path()), QStringList());
}

// A value that cannot be passed to the driver must stop the tool before it connects. The message
// names the setting and not its value, so a password does not end up on the screen.
TEST(Admin, ValuesTheSqliteDriverCannotCarryAreRefusedByName)
{
    // The SQLite3 driver reads no braces: "x;NoCreat=0" would make it create an empty
    // database in place of the missing one.
    QTemporaryDir dir;
    // The placeholder takes the name of the setting, DatabasePassword or DatabaseUser, for each
    // case below.
    const QString setting =
        QStringLiteral("kestrin-admin: indstillingen %1 indeholder tegn, som databasedriveren "
                       "ikke kan modtage sikkert (semikolon, krøllede parenteser eller mellemrum "
                       "først eller sidst). Ret den med \"kestrin-admin config\".\n");
    // A semicolon would end the value and begin a new key, braces would be taken as part of the
    // value, and a space at either end might be lost. One case per kind is enough, spread over
    // both settings.
    struct Case {
        const char* user;
        const char* password;
        const char* named;
    } cases[] = {
        {"", "x;NoCreat=0", "DatabasePassword"},
        {"", "{hemmelig}", "DatabasePassword"},
        {"ole;NoCreat=0", "", "DatabaseUser"},
        {" ole", "", "DatabaseUser"},
    };
    for (const Case& c : cases) {
        setInstallSettings(defaultConnectionTemplate(), QString::fromUtf8(c.user),
                           QString::fromUtf8(c.password));
        // Each case is tried with three commands, twelve runs in all, so the check cannot be
        // missing in one command and present in another.
        for (const QStringList& args :
             {QStringList{"add-user", "anne"}, QStringList{"score"}, QStringList{"init"}}) {
            ToolRun r = runAdmin(dir.path(), args, "hemmelig\n");
            EXPECT_EQ(r.code, 1) << c.named << " " << args.join(u' ').toStdString();
            EXPECT_EQ(r.err, setting.arg(QLatin1String(c.named)));
        }
        // The folder has no installation, so an empty list also shows that the driver was not led
        // to create a database.
        EXPECT_EQ(folderEntries(dir.path()), QStringList()) << c.named;
    }

    // A folder whose name the driver cannot be given.
    clearInstallSettings();
    QTemporaryDir parent;
    // The same characters can come in through the folder name, which becomes part of the
    // connection string. The temporary folder around it has an ordinary name, so the subfolder is
    // what causes the refusal.
    const QString folder = parent.filePath(QStringLiteral("klinik;NoCreat=0{x}"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ToolRun r = runAdmin(folder, {QStringLiteral("init")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("kestrin-admin: databasen kan ikke ligge i mappen %1: "
                                    "databasedriveren kan ikke modtage en mappe, hvis navn "
                                    "indeholder semikolon (;) eller krøllede parenteser ({ }). "
                                    "Vælg en mappe uden disse tegn.\n")
                         .arg(folder));
    EXPECT_EQ(folderEntries(folder), QStringList());
}

TEST(Admin, PsqlodbcCarriesAnyPasswordButNoUserNameThatNeedsBraces)
{
    std::unique_ptr<TestDatabase> db;
    MAKE_TEST_DATABASE_OR_SKIP(db, Engine::PostgreSQL);
    // An account whose password holds every character that needs braces.
    const QString role = createRole(*db, "kt_role", QStringLiteral(" a;b}c{d "));
    QTemporaryDir dir;
    setInstallSettings(db->connectionTemplate(), role, QStringLiteral(" a;b}c{d "));
    ToolRun added =
        runAdmin(dir.path(), {QStringLiteral("add-user"), QStringLiteral("anne")}, "hemmelig\n");
    EXPECT_EQ(added.code, 0) << added.err.toStdString();
    // Counted over the test's own connection, which does not use the role.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SEC WHERE USERID = 'anne'"), "1");

    // psqlODBC would receive this user name with its braces.
    setInstallSettings(db->connectionTemplate(), QStringLiteral("r;x"), QStringLiteral("x"));
    ToolRun refused =
        runAdmin(dir.path(), {QStringLiteral("add-user"), QStringLiteral("bent")}, "hemmelig\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err,
              QStringLiteral("kestrin-admin: indstillingen DatabaseUser indeholder tegn, som "
                             "databasedriveren ikke kan modtage sikkert (semikolon, krøllede "
                             "parenteser eller mellemrum først eller sidst). Ret den med "
                             "\"kestrin-admin config\".\n"));
}

// Follows the settings from the command line to the file and on to a real login, first for SQLite
// and then for PostgreSQL. The second half overwrites the settings of the first in the same file.
TEST(Config, SetShowAndConnectOnBothEngines)
{
    clearInstallSettings();
    const QString file = installSettingsFile();
    QTemporaryDir dir;
    // SQLite: a template of the clinic's own, an account the driver passes on unread.
    const QString sqlite = QStringLiteral("DRIVER=SQLite3;Database=%1;SYSTEMDB=%2;UID=%3;PWD=%4;"
                                          "SyncPragma=FULL;Timeout=3000;NoCreat=1;");
    ToolRun set = runAdmin(dir.path(),
                           {"config", "--connection", sqlite, "--user", "ole", "--password-stdin"},
                           "sqlite-hemmelig\n");
    ASSERT_EQ(set.code, 0) << set.err.toStdString();
    EXPECT_EQ(set.out, QStringLiteral("Indstillingerne er gemt i %1.\n").arg(file));
    // The file holds the database password in readable form for the tool, so without --group
    // nobody but the owner may read it.
    EXPECT_EQ(fileAccess(file).first, 0600u);
    ToolRun shown = runAdmin(dir.path(), {"config", "--show"});
    EXPECT_EQ(shown.code, 0);
    // Eight stars whatever the length: the password here has 15 characters. Both values go into
    // one arg call, which replaces in a single pass; chained calls would fill the %1 to %4 inside
    // the template itself.
    EXPECT_EQ(shown.out, QStringLiteral("Indstillingsfil: %1\nConnectionString=%2\n"
                                        "DatabaseUser=ole\nDatabasePassword=********\n")
                             .arg(file, sqlite));
    EXPECT_EQ(runAdmin(dir.path(), {"init"}).code, 0);
    EXPECT_EQ(runAdmin(dir.path(), {"add-user", "anne"}, "hemmelig\n").code, 0);
    // Reads through a connection string of the test's own, which shows that %1 of the template led
    // to the database in this folder.
    EXPECT_EQ(isql(sqliteConnection(dir.path()), "SELECT USERID FROM SEC"), QStringList{"anne"});

    // PostgreSQL: the template holds braces and ';', the password too.
    std::unique_ptr<TestDatabase> db;
    MAKE_TEST_DATABASE_OR_SKIP(db, Engine::PostgreSQL);
    // The same characters that SQLite refuses are allowed here, since psqlODBC takes a password in
    // braces.
    const QString role = createRole(*db, "kt_config", QStringLiteral("p;w{x}"));
    const struct group* g = ::getgrgid(::getegid());
    ASSERT_TRUE(g);
    set = runAdmin(dir.path(),
                   {"config", "--connection", db->connectionTemplate(), "--user", role,
                    "--password-stdin", "--group", QString::fromLocal8Bit(g->gr_name)},
                   "p;w{x}\n");
    ASSERT_EQ(set.code, 0) << set.err.toStdString();
    // 0640 and not 0660: the group's members may read the settings, but only the owner changes
    // them.
    EXPECT_EQ(fileAccess(file), (std::pair<unsigned, gid_t>(0640u, g->gr_gid)));
    // The template has to come back from the file character by character, semicolons and braces
    // included.
    EXPECT_EQ(readInstallSettings().connectionTemplate, db->connectionTemplate());
    // Without options config shows the settings, as --show does.
    shown = runAdmin(dir.path(), {"config"});
    EXPECT_EQ(shown.out, QStringLiteral("Indstillingsfil: %1\nConnectionString=%2\n"
                                        "DatabaseUser=%3\nDatabasePassword=********\n")
                             .arg(file, db->connectionTemplate(), role));
    EXPECT_FALSE(shown.out.contains(QStringLiteral("p;w{x}")));
    ToolRun added = runAdmin(dir.path(), {"add-user", "bent"}, "hemmelig\n");
    EXPECT_EQ(added.code, 0) << added.err.toStdString();
    // The tool logged in as the new role, so this row also depends on the rights given by
    // createRole.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SEC WHERE USERID = 'bent'"), "1");

    // A later change keeps the group's access; refusals change nothing.
    EXPECT_EQ(runAdmin(dir.path(), {"config", "--user", role}).code, 0);
    EXPECT_EQ(fileAccess(file), (std::pair<unsigned, gid_t>(0640u, g->gr_gid)));
    const QByteArray before = fileBytes(file);
    // Bad values for each option. The second case switches the template to SQLite in the same
    // call, so the password is judged by the rules of the driver it is about to be used with. The
    // unknown group comes with a valid --user, which must not be saved on its own.
    struct Case {
        QStringList args;
        QByteArray input;
        const char* reason;
    } refused[] = {
        {{"config", "--user", "r;x"},
         {},
         "kestrin-admin config: DatabaseUser (--user) indeholder tegn"},
        {{"config", "--password-stdin", "--connection", sqlite},
         "x;NoCreat=0\n",
         "kestrin-admin config: DatabasePassword (--password-stdin) indeholder tegn"},
        {{"config", "--password-stdin"}, "\xe6\xf8\xe5\n", "passwordet er ikke gyldig UTF-8"},
        {{"config", "--connection", " "}, {}, "forbindelsesstrengen er tom"},
        {{"config", "--group", "ingen-saadan-gruppe", "--user", "x"},
         {},
         "gruppen ingen-saadan-gruppe findes ikke"},
        {{"config", "--user"}, {}, "Manglende værdi efter '--user'"},
    };
    for (const Case& c : refused) {
        ToolRun r = runAdmin(dir.path(), c.args, c.input);
        EXPECT_EQ(r.code, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << r.err.toStdString();
        // "NoCreat" stands in the refused password and in the template given with it, so finding
        // it would mean that a value was echoed.
        EXPECT_FALSE(r.err.contains(QStringLiteral("NoCreat")));
    }
    // Compared once after all cases: a single write by any of them would show.
    EXPECT_EQ(fileBytes(file), before);
}

// Double entry of paper forms: on and off by the tool, shown only when on, kept when other
// settings change, and off leaves the file as it was without it.
TEST(Config, DoubleEntryOnAndOff)
{
    clearInstallSettings();
    const QString file = installSettingsFile();
    QTemporaryDir dir;
    ASSERT_EQ(runAdmin(dir.path(), {"config", "--user", "ole"}).code, 0);
    // The file with only a user set, kept for the comparison after switching off again.
    const QByteArray without = fileBytes(file);
    EXPECT_FALSE(readInstallSettings().doubleEntry) << "off by default";
    const QString shownOff = runAdmin(dir.path(), {"config"}).out;
    EXPECT_FALSE(shownOff.contains(u"DoubleEntry"));

    ToolRun on = runAdmin(dir.path(), {"config", "--double-entry", "on"});
    ASSERT_EQ(on.code, 0) << on.err.toStdString();
    EXPECT_TRUE(readInstallSettings().doubleEntry);
    // This reader and readInstallSettings must agree on the same file.
    EXPECT_TRUE(installSettingsDoubleEntry());
    EXPECT_EQ(readInstallSettings().user, QStringLiteral("ole")) << "the rest kept";
    // Built from the output before, so the new line has to come last and the other lines must be
    // unchanged.
    EXPECT_EQ(runAdmin(dir.path(), {"config", "--show"}).out,
              shownOff + QStringLiteral("DoubleEntry=on  (papirskemaer indtastes to gange)\n"));
    // Writes the same user again: the value does not matter, only that saving one option carries
    // the others over.
    ASSERT_EQ(runAdmin(dir.path(), {"config", "--user", "ole"}).code, 0);
    EXPECT_TRUE(readInstallSettings().doubleEntry) << "kept when another setting changes";

    const QByteArray before = fileBytes(file);
    // Only the exact words on and off count: another language, capitals and an empty value are
    // refused rather than taken as off.
    for (const char* value : {"ja", "ON", ""}) {
        ToolRun refused = runAdmin(dir.path(), {"config", "--double-entry", value});
        EXPECT_EQ(refused.code, 2) << value;
        EXPECT_EQ(refused.err,
                  QStringLiteral("kestrin-admin config: --double-entry tager on eller off, ikke "
                                 "\"%1\". Intet er ændret.\n")
                      .arg(QString::fromUtf8(value)));
        EXPECT_EQ(fileBytes(file), before);
    }

    ASSERT_EQ(runAdmin(dir.path(), {"config", "--double-entry", "off"}).code, 0);
    EXPECT_FALSE(readInstallSettings().doubleEntry);
    // Byte for byte the earlier file, so off removes the entry instead of storing a second way to
    // say the default.
    EXPECT_EQ(fileBytes(file), without);
    clearInstallSettings();
}

// A settings folder that another account owns or may write in is refused by name: whoever
// writes there could replace the settings and point the driver at a library of their own.
TEST(Config, ASettingsFolderOthersCanChangeIsRefused)
{
    clearInstallSettings();
    const QString file = installSettingsFile();
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray path = QFile::encodeName(folder);
    // The folder has to exist beforehand, so that its owner and mode are the test's choice and not
    // the tool's.
    ASSERT_TRUE(QDir().mkpath(folder));
    QTemporaryDir dir;
    // Three ways in which somebody else can write. In the last one the mode 0755 looks harmless,
    // but the owner is another account, so mode and owner both have to be checked. 4242 only has
    // to differ from the account running the test.
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;
        gid_t group;
    } cases[] = {
        {"everyone may write", 0777, ::geteuid(), ::getegid()},
        {"another group may write", 0775, ::geteuid(), 4242},
        {"another account's folder", 0755, 4242, 4242},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Giving a folder to another account takes root rights; without them the test stops here
        // instead of checking the wrong folder.
        ASSERT_EQ(::chown(path.constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
        ToolRun r = runAdmin(dir.path(), {"config", "--user", "ole"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QStringLiteral("kestrin-admin: mappen %1 kan ændres af andre end ejeren; "
                                        "indstillingerne skrives ikke der. Giv kun ejeren "
                                        "skriveadgang til mappen. Intet er ændret.\n")
                             .arg(folder));
        EXPECT_FALSE(QFile::exists(file));
        // The refusal comes before the first write, and not when a finished temporary file is to
        // be moved into place.
        EXPECT_EQ(folderEntries(folder), QStringList()) << "no temporary file either";
        // The tool names the problem but does not repair the access by itself.
        EXPECT_EQ(fileAccess(folder).first, c.mode) << "the folder is left as it is";
    }
    // Closed to others again, the folder takes the settings.
    ASSERT_EQ(::chown(path.constData(), ::geteuid(), ::getegid()), 0);
    ASSERT_EQ(::chmod(path.constData(), 0755), 0);
    ToolRun r = runAdmin(dir.path(), {"config", "--user", "ole"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readInstallSettings().user, QStringLiteral("ole"));
    clearInstallSettings();
}

// Takes the shell commands out of the README and runs them against the test server, so the
// instructions cannot drift away from the tool unnoticed. Changing the heading, the commands or
// the sample server in the README means changing the strings here.
TEST(Config, ReadmeSharedDatabaseSectionRunsAgainstTheServer)
{
    clearInstallSettings();
    std::unique_ptr<TestDatabase> db;
    MAKE_TEST_DATABASE_OR_SKIP(db, Engine::PostgreSQL);
    // The README's empty database: the one made for the test, without its tables.
    ASSERT_TRUE(
        db->exec("DROP TABLE PERSONALDATA, PASECDATA, NORMER, SEC, PERSONIDCOUNTER, AUDITLOG, "
                 "RESPONSETIMES"));

    const QString readme = QString::fromUtf8(fileBytes(QStringLiteral(KESTRIN_README)));
    // The heading must be found word for word; a reworded one stops the test at once.
    const qsizetype start = readme.indexOf(u"### A database shared by several workstations");
    ASSERT_GE(start, 0);
    // The section ends at the next line that begins with "#", whatever the heading level. A shell
    // comment at the start of a line would end it as well. With no such line the result is -1, the
    // loop does not run, and the count of commands below fails.
    const qsizetype end = readme.indexOf(u"\n#", start + 4);
    QString commands;
    for (qsizetype at = readme.indexOf(u"```sh\n", start); at >= 0 && at < end;
         at = readme.indexOf(u"```sh\n", at)) {
        // Steps over the opening fence, three backticks, "sh" and the line break: 6 characters.
        at += 6;
        const qsizetype close = readme.indexOf(u"```", at);
        commands += readme.mid(at, close - at);
        // Continues behind the closing fence. The blocks are joined in order into one script, so
        // later commands build on earlier ones.
        at = close + 3;
    }
    // The clinic's server, database and group become the test's; the test server has no TLS.
    const struct group* g = ::getgrgid(::getegid());
    ASSERT_TRUE(g);
    const QString before = commands;
    // groupadd becomes ":", which does nothing, so the test leaves the machine's groups alone. The
    // database name is cut from the test's template: the text after "Database=" up to the next
    // semicolon, so "Database=abc;UID=..." gives "abc".
    commands.replace(QStringLiteral("groupadd -f kestrin"), QStringLiteral(":"))
        .replace(QStringLiteral("--group kestrin"),
                 QStringLiteral("--group ") + QString::fromLocal8Bit(g->gr_name))
        .replace(QStringLiteral("Server=db.clinic.local;Port=5432;Database=kestrin;"),
                 QStringLiteral("Server=127.0.0.1;Port=%1;Database=%2;")
                     .arg(qEnvironmentVariable("KESTRIN_PG_PORT"),
                          db->connectionTemplate()
                              .section(QStringLiteral("Database="), 1)
                              .section(u';', 0, 0)))
        .replace(QStringLiteral("sslmode=require"), QStringLiteral("sslmode=disable"));
    // Counted before the replacements, so it fails when a command is added to or lost from the
    // section.
    ASSERT_EQ(before.count(u"kestrin-admin"), 4) << before.toStdString();
    // Replacing a text that is not found is no error in Qt; this catches the case where not one of
    // the replacements matched.
    ASSERT_NE(commands, before);

    QTemporaryDir dir;
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The README calls the tool by its bare name. Putting the build folder first makes bash find
    // the binary under test before an installed one.
    env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(KESTRIN_ADMIN)).absolutePath() +
                                           u':' + env.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(env);
    // -e stops at the first command that fails and -u at an unset variable, so the exit code
    // speaks for all commands and not just the last.
    shell.start(QStringLiteral("bash"), {QStringLiteral("-euc"), commands});
    // The database account's password, then the first test leader's.
    shell.write(qEnvironmentVariable("KESTRIN_PG_PASSWORD").toUtf8() + "\nlis12345\n");
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    EXPECT_EQ(shell.exitCode(), 0)
        << out.toStdString() << shell.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\nDatabasePassword=********\n"))) << out.toStdString();
    // The real password must not appear in what the commands print.
    EXPECT_FALSE(out.contains(qEnvironmentVariable("KESTRIN_PG_PASSWORD")));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM NORMER"), "52");
    // A single value: the section creates one test leader, named lis.
    EXPECT_EQ(db->scalar("SELECT USERID FROM SEC"), "lis");
}

// Another workstation holds the write lock: add-user says on standard error that it waits
// for it, and stores the account once the lock is given up.
TEST(Admin, WaitingForAnotherWorkstationsLockIsSaid)
{
    std::unique_ptr<TestDatabase> db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    db->install();
    // Must be held before the tool starts, or add-user could finish without having to wait.
    HeldWriteLock lock(*db);
    ASSERT_TRUE(lock.held());

    QProcess p;
    p.setWorkingDirectory(db->folder());
    // waitForReadyRead watches only the current channel, which is standard output by default; the
    // notice comes on standard error.
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(KESTRIN_ADMIN), {QStringLiteral("add-user"), QStringLiteral("mette")});
    p.write("hemmelig\n");
    // The password is complete, so from here on the tool waits for nothing but the lock.
    p.closeWriteChannel();
    QByteArray err;
    // Bounded by the driver's own wait: the line comes long before it gives up.
    while (!err.contains("\n") && p.state() != QProcess::NotRunning && p.waitForReadyRead(30000))
        err += p.readAllStandardError();
    // The lock is still held at this point: the notice must come while the user is waiting, not
    // afterwards.
    EXPECT_EQ(err, "kestrin-admin: databasen er låst af en anden arbejdsstation; venter, til den "
                   "bliver fri ...\n");
    // Released only after the notice has been read, otherwise the test would not prove that the
    // tool had waited.
    lock.release();
    ASSERT_TRUE(p.waitForFinished(60000));
    err += p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    // One notice for the whole wait, counted after the end so that a repeated one would be
    // included.
    EXPECT_EQ(err.count("låst"), 1) << err.toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SEC WHERE USERID = 'mette'")), u"1");
}

// Run in a folder that holds no installation, each tool that needs the database names the
// folder and says how an installation is made, and writes nothing there.
TEST(Admin, OutsideAnInstallationFolderTheToolsSaySo)
{
    clearInstallSettings();
    QTemporaryDir dir;
    // Input is well formed where a command reads some, so that a refusal is due to the folder and
    // not to the input.
    const struct {
        QStringList args;
        QByteArray input;
    } cases[] = {
        {{"report", "1", "-o", "r.pdf"}, {}},
        {{"export", "-o", "e.txt"}, {}},
        {{"backup", "b.mdb"}, {}},
        {{"score"}, "1\t1\t0\t" + QByteArray(175, '1') + "\n"},
        {{"add-user", "anne"}, "hemmelig\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // Built anew for each run, so no option carries over from one case to the next.
        ToolOptions options;
        options.noDisplay = true;
        const ToolRun r = runAdmin(dir.path(), c.args, c.input, options);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(
            QStringLiteral("mappen %1 er ikke en installationsmappe").arg(dir.path())))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("\"kestrin-admin init\" opretter en "
                                                  "installation")))
            << r.err.toStdString();
        // A message from the driver itself would mean that the tool tried to open a database
        // before looking at the folder.
        EXPECT_FALSE(r.err.contains(QStringLiteral("[SQLite]"))) << r.err.toStdString();
        // Checked after every case, so a file left behind is put down to the command that made it.
        EXPECT_EQ(folderEntries(dir.path()), QStringList());
    }
}

// init refuses a database or workgroup file name that is a link to nothing before it writes
// anything: the folder holds the link alone afterwards.
TEST(Admin, InitRefusesALinkToNothing)
{
    clearInstallSettings();
    // Each name gets a folder of its own, so either link alone must be enough to stop init.
    for (const char* name : {"KESTRIN.mdb", "vadiv.mdw"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString link = dir.filePath(QLatin1String(name));
        // QFile::exists follows links and answers false here, so a plain check for an existing
        // file would take the name as free. The target is relative to the link's folder, which is
        // why the message below shows it with the full path.
        ASSERT_TRUE(QFile::link(QStringLiteral("andetsteds/fil"), link));
        const ToolRun r = runAdmin(dir.path(), {QStringLiteral("init")});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QStringLiteral("kestrin-admin: %1 er en symbolsk henvisning til %2, som "
                                        "ikke findes. Fjern henvisningen, eller lad den pege på en "
                                        "fil. Intet er ændret.\n")
                             .arg(link, dir.filePath(QStringLiteral("andetsteds/fil"))));
        // With a link in place of vadiv.mdw, the database must not have been created first and
        // left behind.
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QLatin1String(name)});
    }
}

// A value with a line break is shown on its own line, the break escaped, so the settings
// shown cannot hold a line the file does not.
TEST(Config, ShowKeepsEachValueOnItsLine)
{
    clearInstallSettings();
    QTemporaryDir dir;
    // Holds a real line break followed by a forged password line, then a carriage return, a
    // backslash with an x, and a tab.
    const QString forged =
        QStringLiteral("DRIVER=SQLite3;Database=%1;\nDatabasePassword=(intet)\r\\x\t");
    // These characters are not among those refused for a user name, so the settings are saved and
    // showing them is what has to cope.
    ASSERT_EQ(runAdmin(dir.path(), {"config", "--connection", forged, "--user", "ole\nx"}).code, 0);
    const ToolRun shown = runAdmin(dir.path(), {"config", "--show"});
    EXPECT_EQ(shown.code, 0);
    // The backslash itself is doubled, so a break shown as \n differs from a backslash and an n
    // typed by the user. The second placeholder is filled with the text "%1", since the template
    // is shown with its own placeholder unfilled.
    EXPECT_EQ(shown.out,
              QStringLiteral("Indstillingsfil: %1\nConnectionString=DRIVER=SQLite3;Database=%2;"
                             "\\nDatabasePassword=(intet)\\r\\\\x\\t\nDatabaseUser=ole\\nx\n"
                             "DatabasePassword=(intet)\n")
                  .arg(installSettingsFile(), QStringLiteral("%1")));
    clearInstallSettings();
}

// A user name given in bytes that are not UTF-8 is refused, as the password reader refuses
// such a password, and nothing is stored.
TEST(Admin, NamesThatAreNotUtf8AreRefused)
{
    clearInstallSettings();
    QTemporaryDir dir;
    ASSERT_EQ(runAdmin(dir.path(), {QStringLiteral("init")}).code, 0);
    const QByteArray settingsBefore = fileBytes(installSettingsFile());
    // The names go through bash because a QString argument is encoded by Qt and could not carry
    // the lone byte 0xE9. In UTF-8 that byte opens a sequence of three, so a name ending in it is
    // incomplete.
    const struct {
        const char* command; // bash; the name is Latin-1 "olé"
        const char* says;
    } cases[] = {
        {"set -- add-user $'ol\\xe9'",
         "kestrin-admin: brugernavnet er ikke gyldig UTF-8 (tegnsættet i terminalen skal være "
         "UTF-8). Intet er ændret.\n"},
        {"set -- config --user $'ol\\xe9'",
         "kestrin-admin config: DatabaseUser (--user): brugernavnet er ikke gyldig UTF-8 "
         "(tegnsættet i terminalen skal være UTF-8). Intet er ændret.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The argument list is empty because "set --" supplies the arguments in the shell. The
        // input is a valid password, so the name is the only reason left to refuse.
        const ToolRun r =
            runAdmin(dir.path(), {}, "hemmelig\n", afterShell(QString::fromUtf8(c.command)));
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, QString::fromUtf8(c.says));
    }
    // Without the check, a name with a replacement character could be stored that nobody can type
    // at the login.
    EXPECT_EQ(isql(sqliteConnection(dir.path()), "SELECT COUNT(*) FROM SEC"), QStringList{"0"});
    EXPECT_EQ(fileBytes(installSettingsFile()), settingsBefore);
}
