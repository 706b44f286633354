// The installation tool's commands for a clinic's accountability, run as the real binary in
// an installation folder: users, list, audit and init --upgrade, and the audit rows of the
// tool's own commands.
#include "admintool.h"
#include "answers.h"
#include "audit.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// Runs the admin binary against SQLite installations made inside the tests and compares its exit
// codes, its printed text and the rows it leaves in the database. Most tests call installation(),
// drive the tool with runAdmin or a table given to runSteps, and then compare auditActions with a
// full expected list, so the order of commands within a test matters. TerminalRun takes the place
// of runAdmin where the tool must read from a terminal: its constructor forks the tool onto a
// pseudo-terminal, and waitFor and status collect what is shown in one growing buffer. PrintTo
// makes googletest print a QString as readable text in failure messages.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Returns null when the database cannot be created, so each caller has to assert the pointer
// before using it.
std::unique_ptr<TestDatabase> installation()
{
    auto db = TestDatabase::create(Engine::SQLite);
    if (db)
        db->install();
    return db;
}

// The ACTION and DETAIL of every audit row, "ACTION detail".
QStringList auditActions(TestDatabase& db)
{
    QStringList out;
    db::readAudit(db.env(), db.dbc(), {}, [&](const db::AuditRow& r) {
        // trimmed() removes the space that an empty detail leaves behind, so such a row reads
        // "ADMIN_USERS_LISTED" alone. Tabs inside a detail stay as they are and must appear in the
        // expected text.
        out << QString::fromUtf8(r.action + ' ' + r.detail).trimmed();
    });
    return out;
}

// One row of a runSteps table. When shell is set, args is passed over: the tool is run with an
// empty argument list and the options that afterShell makes from the shell text.
struct Step {
    QStringList args;
    QByteArray input;
    int code;
    const char* says; // part of standard output (code 0) or standard error
    const char* shell = nullptr;
};

// Runs the steps in order on one database, so a step sees what the earlier ones left there. The
// checks are EXPECTs: a failing step is reported under its own command line and the rest still
// run, though later failures may then follow from the first.
void runSteps(TestDatabase& db, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        const QString what = s.shell ? QString::fromUtf8(s.shell) : s.args.join(u' ');
        SCOPED_TRACE(what.toStdString());
        const ToolRun r =
            s.shell ? runAdmin(db.folder(), {}, s.input, afterShell(QString::fromUtf8(s.shell)))
                    : runAdmin(db.folder(), s.args, s.input);
        EXPECT_EQ(r.code, s.code) << r.err.toStdString();
        EXPECT_TRUE((s.code == 0 ? r.out : r.err).contains(QString::fromUtf8(s.says)))
            << r.out.toStdString() << r.err.toStdString();
    }
}

// kestrin-admin on a terminal of its own (a pseudo-terminal whose far end this test holds), as
// a maintainer types to it. The test keeps the terminal's own end open too, so its settings
// can be read while the tool reads and after it has ended.
class TerminalRun {
  public:
    // Failure is not reported here but through started(): m_pid stays -1 when openpty fails and
    // becomes -1 when fork fails. On success the parent keeps both ends open until the destructor
    // runs.
    TerminalRun(const QString& folder, const QStringList& args)
    {
        if (openpty(&m_master, &m_terminal, nullptr, nullptr, nullptr) != 0)
            return;
        // Everything that allocates memory is done before the fork, so the child goes straight
        // from system calls to execv. argv points into the byte arrays of words, which must
        // therefore stay unchanged and alive until execv has run.
        std::vector<QByteArray> words{QByteArrayLiteral(KESTRIN_ADMIN)};
        for (const QString& a : args)
            words.push_back(a.toUtf8());
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (QByteArray& w : words)
            argv.push_back(w.data());
        // execv finds the end of the list by this null pointer; it is the extra place in the
        // reserve above.
        argv.push_back(nullptr);
        const QByteArray where = folder.toLocal8Bit();
        m_pid = fork();
        if (m_pid == 0) {
            // The terminal becomes the tool's controlling terminal, so Ctrl-C reaches it; the
            // signals act as they do in a new session, whatever this process ignores.
            for (const int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
                std::signal(number, SIG_DFL);
            // A blocked-signal mask is inherited through both fork and execv. If SIGTERM were
            // blocked in the test process, the tool would inherit that and the "killed" case would
            // wait until status() gives up.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            // setsid must come before TIOCSCTTY, because only a session leader without a
            // controlling terminal can take one. The freshly forked child is no process group
            // leader, so setsid can succeed.
            setsid();
            ioctl(m_terminal, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd)
                dup2(m_terminal, fd);
            // Descriptors 0 to 2 now refer to the terminal, so the child drops the original one,
            // and its copy of the far end too, which is for the parent to read and write.
            close(m_terminal);
            close(m_master);
            if (chdir(where.constData()) == 0)
                execv(argv[0], argv.data());
            // Reached only when chdir or execv has failed. _exit ends the child without running
            // the exit handlers or flushing the output buffers it copied from the test process.
            _exit(127);
        }
    }
    ~TerminalRun()
    {
        // A test that leaves early through an ASSERT may still have the tool running. m_ended
        // guards the kill: once status() has reaped the child, its process number may belong to
        // another process. SIGKILL cannot be caught, so the blocking waitpid comes to an end.
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_master, m_terminal})
            if (fd >= 0)
                close(fd);
    }
    // A copy would close the same descriptors and kill the same process a second time.
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Whether the terminal echoes what is typed.
    bool echoes() const
    {
        // The echo setting belongs to the terminal and not to a descriptor, so what the tool
        // changes through its standard input is seen through m_terminal. A failing tcgetattr also
        // gives false.
        termios t{};
        return tcgetattr(m_terminal, &t) == 0 && (t.c_lflag & ECHO) != 0;
    }
    void type(const QByteArray& keys)
    {
        // Bytes written to the far end arrive as typed keys and pass through the terminal's own
        // handling. That is how the byte 3 becomes a SIGINT for the tool without any call to kill.
        EXPECT_EQ(write(m_master, keys.data(), size_t(keys.size())), keys.size());
    }
    // Reads what the terminal shows until it holds `text`; false after ten seconds without.
    bool waitFor(const QByteArray& text)
    {
        QElapsedTimer waited;
        waited.start();
        // Looks at all that has been shown since the start, so a text that came before the call
        // counts as well. Reading in slices of at most 100 ms keeps the time limit checked even
        // when the tool is silent.
        while (!m_shown.contains(text) && waited.elapsed() < 10000)
            readFor(100);
        return m_shown.contains(text);
    }
    // Waits up to a minute for the tool to end; its wait status, and what it showed.
    int status()
    {
        QElapsedTimer waited;
        waited.start();
        // The value left when the minute runs out. With glibc's macros, -1 counts neither as
        // exited nor as ended by a signal, so the caller's next ASSERT fails whichever ending it
        // expects.
        int status = -1;
        while (waited.elapsed() < 60000) {
            // The terminal has to be emptied while waiting, since a tool blocked on writing to a
            // full terminal would never end. This is also why waitpid is called with WNOHANG.
            readFor(50);
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                // Picks up what the tool wrote between the last read and its end.
                readFor(50);
                break;
            }
        }
        return status;
    }
    const QByteArray& shown() const { return m_shown; }

  private:
    void readFor(int ms)
    {
        pollfd p{m_master, POLLIN, 0};
        // Takes at most 512 bytes a call and returns without a change when nothing comes in time;
        // the callers loop. Since the test holds m_terminal open, the far end does not report a
        // hang-up when the tool ends, and its last output can still be read.
        if (poll(&p, 1, ms) > 0 && (p.revents & POLLIN) != 0) {
            char buffer[512];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n > 0)
                m_shown.append(buffer, n);
        }
    }

    int m_master = -1, m_terminal = -1;
    pid_t m_pid = -1;
    bool m_ended = false;
    // Never cleared, so the check that a password did not show covers the whole run, prompt and
    // closing message included.
    QByteArray m_shown;
};

} // namespace

// users reset on a terminal: what is typed does not show, and a read that a signal ends
// leaves the terminal echoing again, the password unchanged.
TEST(Users, APasswordTypedOnATerminalDoesNotShowAndAnInterruptionRestoresTheEcho)
{
    auto db = installation();
    ASSERT_TRUE(db);
    ASSERT_EQ(runAdmin(db->folder(), {"users", "add", "lis"}, "abc123\n").code, 0);
    // Ctrl-C has signal 0 but endsBy SIGINT, because the terminal itself turns the typed byte into
    // the signal. The last two cases send theirs with kill, while the keys typed so far have no
    // newline and the tool is still reading.
    const struct {
        const char* what;
        const char* keys; // typed after the prompt
        int signal;       // then sent to the tool; 0: none
        int endsBy;       // the signal that ends it; 0: it exits with 0
    } cases[] = {
        {"typed whole", "nyt456\n", 0, 0},
        {"Ctrl-C", "hem\x03", 0, SIGINT},
        {"killed", "hem", SIGTERM, SIGTERM},
        {"terminal closed", "hem", SIGHUP, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case: the first case changes the password of the shared database, and
        // the later ones must find that new value unchanged.
        const QString stored = db->scalar("SELECT PASSWORD FROM SEC WHERE USERID = 'lis'");
        TerminalRun run(db->folder(), {"users", "reset", "lis"});
        ASSERT_TRUE(run.started());
        EXPECT_TRUE(run.echoes());
        ASSERT_TRUE(run.waitFor("Password: ")) << run.shown().toStdString();
        // Checked only after the prompt has come, because the echo must be off by the time a
        // person is invited to type.
        EXPECT_FALSE(run.echoes());
        run.type(c.keys);
        if (c.signal) {
            // The keys are read before the signal comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(run.pid(), c.signal);
        }
        const int status = run.status();
        if (c.endsBy) {
            // The tool must really die of the signal. One that caught it, restored the echo and
            // then exited with a code of its own would fail here.
            ASSERT_TRUE(WIFSIGNALED(status)) << status << run.shown().toStdString();
            EXPECT_EQ(WTERMSIG(status), c.endsBy);
            EXPECT_EQ(db->scalar("SELECT PASSWORD FROM SEC WHERE USERID = 'lis'"), stored);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0) << run.shown().toStdString();
            EXPECT_TRUE(run.shown().contains("har fået et nyt password"))
                << run.shown().toStdString();
            EXPECT_NE(db->scalar("SELECT PASSWORD FROM SEC WHERE USERID = 'lis'"), stored);
        }
        // Both typed texts are looked for in each case, as either the terminal's echo or the
        // tool's own output could show them.
        EXPECT_FALSE(run.shown().contains("nyt456") || run.shown().contains("hem"))
            << run.shown().toStdString();
        // Asked after the tool has ended, which works because the test still has the terminal
        // open.
        EXPECT_TRUE(run.echoes());
    }
}

// One long sequence on one database. Exit code 1 goes with refusals that depend on what is stored,
// such as a name already taken, and 2 with words or passwords that are wrong in themselves. The
// name o'hara also carries a quote through the SQL of adding, disabling and listing.
TEST(Users, MainPathsRefusalsAndTheirAuditRows)
{
    auto db = installation();
    ASSERT_TRUE(db);
    // The order is part of the test: o'hara can be refused as the only active one because lis was
    // disabled just before, and lis is enabled again so that both are listed as active. The second
    // disable of lis exits with 0 but changes nothing, so it adds no audit row. The name with the
    // lone byte E9 is set in the shell, since a QString turned into UTF-8 could not carry it.
    runSteps(
        *db,
        {
            {{"users", "add", "lis"}, "abc123\n", 0, "Testlederen lis er oprettet."},
            {{"add-user", "o'hara"}, "abc123\n", 0, "Testlederen o'hara er oprettet."},
            {{"users", "add", "lis"},
             "abc123\n",
             1,
             "brugeren lis findes allerede. Intet er ændret."},
            // A name taken or not there is refused before a password is asked for.
            {{"users", "add", "lis"}, {}, 1, "brugeren lis findes allerede. Intet er ændret."},
            {{"users", "reset", "ingen"}, {}, 1, "brugeren ingen findes ikke. Intet er ændret."},
            {{"users", "add", "to ord"}, "abc123\n", 2, "mellemrum"},
            {{"users", "add", "tab\tx"}, "abc123\n", 2, "mellemrum eller kontroltegn"},
            {{"users", "add", QString(200, u'a')},
             "abc123\n",
             2,
             "brugernavnet skal have 3 til 9 tegn."},
            {{}, "abc123\n", 2, "brugernavnet er ikke gyldig UTF-8", "set -- users add $'ol\\xe9'"},
            {{"users", "add", "anne"}, "ab\n", 2, "passwordet skal have 3 til 9 tegn."},
            {{"users", "reset", "ingen"},
             "abc123\n",
             1,
             "brugeren ingen findes ikke. Intet er ændret."},
            {{"users", "reset", "lis"}, "nyt456\n", 0, "Testlederen lis har fået et nyt password."},
            {{"users", "disable", "lis"}, {}, 0, "Testlederen lis er spærret"},
            {{"users", "disable", "lis"}, {}, 0, "Testlederen lis er allerede spærret."},
            {{"users", "disable", "o'hara"}, {}, 1, "o'hara er den eneste aktive testleder"},
            {{"users", "enable", "ingen"}, {}, 1, "brugeren ingen findes ikke."},
            {{"users", "enable", "lis"}, {}, 0, "Testlederen lis kan logge ind igen."},
            {{"users", "frob"}, {}, 2, "ukendt underkommando \"frob\""},
            {{"users", "disable"}, {}, 2, "underkommandoen disable skal have et brugernavn."},
            {{"users", "list", "lis"}, {}, 2, "underkommandoen list tager ingen argumenter."},
            {{"users", "list", "--format", "xml"}, {}, 2, "--format xml: vælg text, tsv"},
            {{"users"}, {}, 2, "der mangler et argument."},
        });
    // Only lis and o'hara are there: the refused anne, the overlong name and the names with a
    // space or a tab left no row.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SEC"), u"2");
    // The quote in the name is doubled for SQL. The first ten characters are the scheme name of
    // eight letters between its two dollar signs, so the password is stored hashed, not as typed.
    EXPECT_EQ(db->scalar("SELECT PASSWORD FROM SEC WHERE USERID = 'o''hara'").left(10),
              u"$argon2id$");

    const ToolRun listed = runAdmin(db->folder(), {"users", "list", "--format", "tsv"});
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.out, QStringLiteral("USER\tACTIVE\tLAST_LOGIN\tPASSWORD\n"
                                         "lis\tja\t\targon2id\no'hara\tja\t\targon2id\n"));
    // The table for people writes "aldrig" for an account that has never logged in, where the tsv
    // form leaves the field empty.
    const ToolRun text = runAdmin(db->folder(), {"users", "list"});
    EXPECT_EQ(text.out, QStringLiteral("Brugernavn  Aktiv  Seneste login (UTC)  Password\n"
                                       "lis         ja     aldrig               argon2id\n"
                                       "o'hara      ja     aldrig               argon2id\n"));
    // One row per change made and per listing, none for a refusal.
    EXPECT_EQ(auditActions(*db),
              QStringList({"ADMIN_USER_ADDED lis", "ADMIN_USER_ADDED o'hara",
                           "ADMIN_PASSWORD_RESET lis", "ADMIN_USER_DISABLED lis",
                           "ADMIN_USER_ENABLED lis", "ADMIN_USERS_LISTED", "ADMIN_USERS_LISTED"}));
}

// A command whose audit row cannot be written does nothing: the database refuses the row, or
// the disk is full.
TEST(Users, ACommandWhoseRowCannotBeWrittenChangesNothing)
{
    // Two obstacles to writing. The trigger aborts each insert into AUDITLOG inside the database.
    // The shell limits file size to 0 and ignores SIGXFSZ, so that a write fails with an error the
    // tool can report; with the default action, the signal would kill the tool.
    const struct {
        const char* what;
        const char* sql;   // run on the database first
        const char* shell; // run before the tool
        const char* says;
    } cases[] = {
        {"row refused",
         "CREATE TRIGGER NO_AUDIT BEFORE INSERT ON AUDITLOG BEGIN SELECT RAISE(ABORT, "
         "'ingen revision'); END",
         nullptr, "ingen revision"},
        {"disk full", nullptr, "trap '' XFSZ; ulimit -f 0", "disk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new database for each case, so the trigger of the first does not carry over to the
        // second.
        auto db = installation();
        ASSERT_TRUE(db);
        if (c.sql) {
            ASSERT_TRUE(db->exec(QString::fromLatin1(c.sql)));
        }
        // Used for all three runs below, so that adding, exporting and listing meet the same
        // obstacle.
        const ToolOptions options =
            c.shell ? afterShell(QString::fromLatin1(c.shell)) : ToolOptions{};
        const ToolRun added = runAdmin(db->folder(), {"users", "add", "anne"}, "abc123\n", options);
        EXPECT_EQ(added.code, 1);
        EXPECT_TRUE(added.err.contains(QString::fromUtf8(c.says))) << added.err.toStdString();
        EXPECT_FALSE(added.out.contains(u"oprettet"));
        // The account and its audit row stand or fall together: neither may be left behind alone.
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SEC"), u"0");
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM AUDITLOG"), u"0");

        const ToolRun exported = runAdmin(db->folder(), {"export", "-o", "e.txt"}, {}, options);
        EXPECT_EQ(exported.code, 1);
        EXPECT_TRUE(exported.err.contains(u"revisionssporet kan ikke skrives"))
            << exported.err.toStdString();
        EXPECT_FALSE(QFile::exists(db->folder() + QStringLiteral("/e.txt")));
        // A command that only reads is held to the same rule: if the reading cannot be recorded,
        // nothing goes to standard output, not even the heading.
        const ToolRun listed = runAdmin(db->folder(), {"list"}, {}, options);
        EXPECT_EQ(listed.code, 1);
        EXPECT_EQ(listed.out, QString());
    }
}

TEST(List, PersonsWithTheirIdsInEachForm)
{
    auto db = installation();
    ASSERT_TRUE(db);
    // Person 3 has a PASECDATA row and so counts one test. Person 12 has a tab in the name, which
    // must be printed as a backslash and a t or it would split a tsv column. Person 40000 lacks
    // date, sex and age.
    for (const char* sql :
         {"INSERT INTO PERSONALDATA (ID, NAME, SEX, AGE, PDDATE) VALUES (3, 'Øjvind Å', 1, 40, "
          "'2026-01-02')",
          "INSERT INTO PERSONALDATA (ID, NAME, SEX, AGE, PDDATE) VALUES (12, 'Bo\tøjvind', 2, 9, "
          "'2025-12-31')",
          "INSERT INTO PERSONALDATA (ID, NAME) VALUES (40000, 'Uden data')",
          "INSERT INTO PASECDATA (PERSONALDATA_ID, MODE) VALUES (3, 9)"})
        ASSERT_TRUE(db->exec(QString::fromUtf8(sql)));
    // The text form is made for reading: 2026-01-02 becomes 02-01-2026 and sex 1 and 2 become mand
    // and kvinde, while the tsv form below keeps the stored values.
    const ToolRun text = runAdmin(db->folder(), {"list"});
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.out, QStringLiteral("ID     Navn        Testdato    Køn     Alder  Tests\n"
                                       "3      Øjvind Å    02-01-2026  mand    40     1\n"
                                       "12     Bo\\tøjvind  31-12-2025  kvinde  9      0\n"
                                       "40000  Uden data                              0\n"));
    // The name filter finds a part of the name regardless of case, also outside ASCII: ØJ matches
    // both Øjvind and the øjvind after the tab. SQLite's built-in LIKE folds only ASCII letters
    // and would miss the second.
    const ToolRun tsv = runAdmin(db->folder(), {"list", "--format", "tsv", "--name", "ØJ"});
    EXPECT_EQ(tsv.out, QStringLiteral("ID\tNAME\tTEST_DATE\tSEX\tAGE\tTESTS\n"
                                      "3\tØjvind Å\t2026-01-02\t1\t40\t1\n"
                                      "12\tBo\\tøjvind\t2025-12-31\t2\t9\t0\n"));
    const ToolRun json = runAdmin(db->folder(), {"list", "--format", "json", "--name", "uden"});
    const QJsonArray persons = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(persons.size(), 1);
    EXPECT_EQ(persons[0].toObject().value(u"ID").toInt(), 40000);
    // An absent date must be an explicit null. A missing key would give an undefined value, for
    // which isNull() is false.
    EXPECT_TRUE(persons[0].toObject().value(u"TEST_DATE").isNull());
    EXPECT_EQ(persons[0].toObject().value(u"TESTS").toInt(), 0);
    // Refused for its format, so it adds no row to the three expected below.
    EXPECT_EQ(runAdmin(db->folder(), {"list", "--format", "csv"}).code, 2);
    EXPECT_EQ(auditActions(*db),
              QStringList({"ADMIN_PERSONS_LISTED list",
                           "ADMIN_PERSONS_LISTED list --format tsv --name ØJ",
                           "ADMIN_PERSONS_LISTED list --format json --name uden"}));
}

TEST(Audit, ListsFiltersAndRefusesDatesThatDoNotExist)
{
    auto db = installation();
    ASSERT_TRUE(db);
    // Given by hand so that the workstation and system user columns have known values in the
    // printed row.
    const db::AuditOrigin origin{QStringLiteral("ws-7"), QStringLiteral("klinik")};
    // These become rows 1 to 3. The login concerns no person and passes 0; the last detail holds a
    // tab to test the escaping.
    for (const db::AuditEntry& e :
         {db::AuditEntry{"lis", db::AuditAction::Login, 0, {}, origin},
          db::AuditEntry{"lis", db::AuditAction::ResultOpened, 12, {}, origin},
          db::AuditEntry{"bo", db::AuditAction::ReportPrinted, 12, "afsnit 1,2\tprinter", origin}})
        ASSERT_TRUE(db::appendAudit(db->env(), db->dbc(), e).ok);

    const ToolRun tsv = runAdmin(db->folder(), {"audit", "--format", "tsv", "--person", "12"});
    EXPECT_EQ(tsv.code, 0) << tsv.err.toStdString();
    QStringList lines = tsv.out.split(u'\n', Qt::SkipEmptyParts);
    // The command's own row is written before the log is read and carries person 12 from its
    // filter, so it appears in its own listing.
    ASSERT_EQ(lines.size(), 4) << tsv.out.toStdString(); // the header, two rows and its own
    EXPECT_EQ(lines[0], u"SEQ\tTIME\tWORKSTATION\tOS_USER\tUSER\tACTION\tPERSON_ID\tDETAIL\tHASH");
    const QStringList printed = lines[2].split(u'\t');
    ASSERT_EQ(printed.size(), 9);
    // Takes field 0 and fields 2 to 7 of the nine, leaving out the time and the hash, which differ
    // from run to run.
    EXPECT_EQ(
        printed.mid(0, 1) + printed.mid(2, 6),
        QStringList({"3", "ws-7", "klinik", "bo", "REPORT_PRINTED", "12", "afsnit 1,2\\tprinter"}));
    EXPECT_TRUE(lines[3].contains(u"\tADMIN_AUDIT_READ\t12\taudit --format tsv --person 12\t"));

    const ToolRun json = runAdmin(db->folder(), {"audit", "--format", "json", "--user", "lis"});
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    // Here the command's own row is missing from the listing, since it is not recorded under the
    // user lis.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].toObject().value(u"ACTION").toString(), u"RESULT_OPENED");
    EXPECT_EQ(rows[1].toObject().value(u"PERSON_ID").toInt(), 12);
    // The login was stored with person 0, which comes out as null and not as a person numbered 0.
    EXPECT_TRUE(rows[0].toObject().value(u"PERSON_ID").isNull());

    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    const ToolRun none =
        runAdmin(db->folder(), {"audit", "--format", "tsv", "--until", "01-01-2020"});
    // One newline means the heading alone: the three rows and the command's own are all later than
    // the date.
    EXPECT_EQ(none.out.count(u'\n'), 1) << none.out.toStdString();
    // The end date is given without hyphens, a form that is accepted too.
    const ToolRun text = runAdmin(db->folder(), {"audit", "--since", today, "--until", "31122099"});
    EXPECT_EQ(text.code, 0);
    EXPECT_TRUE(text.out.startsWith(u"Nr.  Tid (UTC)")) << text.out.toStdString();

    // The seven rows in the last step are the three appended above and one for each of the four
    // listings that succeeded. The eight refused commands leave none, and --verify does not count
    // a row of its own.
    runSteps(*db,
             {
                 {{"audit", "--since", "31-02-2026"},
                  {},
                  2,
                  "--since 31-02-2026: datoen findes ikke eller har ikke formen DD-MM-ÅÅÅÅ."},
                 {{"audit", "--until", "2026-13-01"}, {}, 2, "--until 2026-13-01: datoen"},
                 {{"audit", "--since", "1.3.2026"}, {}, 2, "--since 1.3.2026: datoen"},
                 {{"audit", "--since", "02-03-2026", "--until", "01-03-2026"},
                  {},
                  2,
                  "--since 02-03-2026 ligger efter --until 01-03-2026."},
                 {{"audit", "--person", "x"}, {}, 2, "--person x: et person-ID"},
                 {{"audit", "--person", "0"}, {}, 2, "--person 0: et person-ID"},
                 {{"audit", "--format", "xml"}, {}, 2, "--format xml"},
                 {{"audit", "--verify", "--person", "3"}, {}, 2, "--verify kan ikke kombineres"},
                 {{"audit", "--verify"}, {}, 0, "Revisionssporet er helt: 7 rækker."},
             });
}

// Each kind of change by hand makes --verify end with 5 and name the row.
TEST(Audit, VerifyNamesTheFirstBrokenRow)
{
    // An edited row is named itself, as its content no longer fits its hash. A deleted row 2 is
    // noticed at row 3, the first after the gap. The inserted row can take number 4 only because
    // the --verify run before it adds no row to the log.
    const struct {
        const char* what;
        const char* sql;
        const char* says;
    } cases[] = {
        {"edited", "UPDATE AUDITLOG SET USERID = 'bo' WHERE SEQ = 2",
         "kestrin-admin: revisionssporet er brudt ved række nr. 2: rækken er ændret, efter at den "
         "blev skrevet.\n"},
        {"deleted", "DELETE FROM AUDITLOG WHERE SEQ = 2",
         "kestrin-admin: revisionssporet er brudt ved række nr. 3: række nr. 2 mangler "
         "(slettet).\n"},
        {"inserted",
         "INSERT INTO AUDITLOG (SEQ, TIME, ACTION, PREVHASH, HASH) VALUES (4, "
         "'2026-01-01T00:00:00.000Z', 'LOGIN', '0', '1')",
         "kestrin-admin: revisionssporet er brudt ved række nr. 4: rækken er indsat uden om "
         "programmet (den fortsætter ikke kæden).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = installation();
        ASSERT_TRUE(db);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(
                db::appendAudit(db->env(), db->dbc(), {"lis", db::AuditAction::ResultOpened, 5, {}})
                    .ok);
        // Verified before the change too, so that the break found afterwards can only come from
        // the SQL of the case.
        const ToolRun whole = runAdmin(db->folder(), {"audit", "--verify"});
        EXPECT_EQ(whole.code, 0);
        EXPECT_TRUE(
            whole.out.startsWith(u"Revisionssporet er helt: 3 rækker. Sidste række er nr. 3 "
                                 "med hashværdien "))
            << whole.out.toStdString();
        ASSERT_TRUE(db->exec(QString::fromLatin1(c.sql)));
        const ToolRun broken = runAdmin(db->folder(), {"audit", "--verify"});
        EXPECT_EQ(broken.code, 5);
        // Compared as a whole, so a second message about later rows would fail the test.
        EXPECT_EQ(broken.err, QString::fromUtf8(c.says));
        EXPECT_EQ(broken.out, QString());
    }
}

// The newest rows deleted leave a shorter chain that is whole; the row noted from an earlier
// --verify shows what went.
TEST(Audit, ARowNotedEarlierShowsTheNewestRowsDeleted)
{
    auto db = installation();
    ASSERT_TRUE(db);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            db::appendAudit(db->env(), db->dbc(), {"lis", db::AuditAction::ResultOpened, 5, {}})
                .ok);
    const ToolRun whole = runAdmin(db->folder(), {"audit", "--verify"});
    // Takes the 64 characters after the word in the report. If the wording changed, section()
    // would give an empty text and the size check below would stop the test before a useless
    // anchor was tried.
    const QString hash = whole.out.section(QStringLiteral("hashværdien "), 1).left(64);
    ASSERT_EQ(hash.size(), 64) << whole.out.toStdString();
    const QString noted = QStringLiteral("3:") + hash;
    // The note is the row number, a colon and the hash; it holds as long as that row is in the
    // log.
    EXPECT_EQ(runAdmin(db->folder(), {"audit", "--verify", "--anchor", noted}).code, 0);
    ASSERT_TRUE(db->exec("DELETE FROM AUDITLOG WHERE SEQ = 3"));
    // Rows 1 and 2 still link to each other, so the chain alone cannot tell that row 3 ever
    // existed. Only the same note in the next run gives exit code 5.
    EXPECT_EQ(runAdmin(db->folder(), {"audit", "--verify"}).code, 0);
    const ToolRun anchored = runAdmin(db->folder(), {"audit", "--verify", "--anchor", noted});
    EXPECT_EQ(anchored.code, 5);
    EXPECT_EQ(anchored.err,
              QStringLiteral("kestrin-admin: række nr. 3 med hashværdien %1 findes ikke længere: "
                             "de nyeste rækker er slettet, eller kæden er skrevet om.\n")
                  .arg(hash));
    runSteps(*db,
             {
                 {{"audit", "--verify", "--anchor", "3"}, {}, 2, "--anchor 3: skriv NR:HASH"},
                 {{"audit", "--anchor", noted}, {}, 2, "--anchor gælder kun sammen med --verify."},
             });
}

// An installation of the earlier version: "init --upgrade" adds the columns and the table
// once; any other command does it on first use.
TEST(Upgrade, InitUpgradeAndFirstUseKeepEveryRow)
{
    // Turns a new installation into an earlier one by taking away what the upgrade adds. The
    // account is inserted after the columns are dropped, so it has no value for them, and its
    // password is in plain text.
    const QStringList earlier = {
        "DROP TABLE AUDITLOG",
        "ALTER TABLE SEC DROP COLUMN ACTIVE",
        "ALTER TABLE SEC DROP COLUMN LASTLOGIN",
        "INSERT INTO SEC (USERID, PASSWORD) VALUES ('lis', 'gammel1')",
        "INSERT INTO PERSONALDATA (ID, NAME) VALUES (1, 'Åse')",
    };
    for (const bool byInit : {true, false}) {
        SCOPED_TRACE(byInit ? "init --upgrade" : "first use");
        auto db = installation();
        ASSERT_TRUE(db);
        for (const QString& sql : earlier)
            ASSERT_TRUE(db->exec(sql)) << sql.toStdString();
        if (byInit) {
            // The clash of options comes first and must leave the database as it was, or the next
            // step would not report an upgrade. Only that next step changes anything, which is why
            // a single audit row is expected.
            runSteps(*db, {
                              {{"init", "--upgrade", "--replace-empty"},
                               {},
                               2,
                               "--upgrade kan ikke kombineres med --group eller --replace-empty."},
                              {{"init", "--upgrade"}, {}, 0, "Databasen er opgraderet"},
                              {{"init", "--upgrade"},
                               {},
                               0,
                               "Databasen har allerede denne versions kolonner og tabeller."},
                              {{"init"}, {}, 1, "findes allerede"},
                          });
            EXPECT_EQ(auditActions(*db),
                      QStringList{"SCHEMA_UPGRADED SEC.ACTIVE, SEC.LASTLOGIN, AUDITLOG"});
        } else {
            // The upgrade runs before the command does its own work, so its row comes first. The
            // old account counts as active and is reported as having a plain text password.
            const ToolRun listed = runAdmin(db->folder(), {"users", "list", "--format", "tsv"});
            EXPECT_EQ(listed.code, 0) << listed.err.toStdString();
            EXPECT_EQ(listed.out, QStringLiteral("USER\tACTIVE\tLAST_LOGIN\tPASSWORD\n"
                                                 "lis\tja\t\tklartekst (ældre form)\n"));
            EXPECT_EQ(auditActions(*db),
                      QStringList({"SCHEMA_UPGRADED SEC.ACTIVE, SEC.LASTLOGIN, AUDITLOG",
                                   "ADMIN_USERS_LISTED"}));
        }
        // The upgrade leaves the stored password as it is and does not hash it.
        EXPECT_EQ(db->scalar("SELECT PASSWORD FROM SEC WHERE USERID = 'lis'"), u"gammel1");
        EXPECT_EQ(db->scalar("SELECT NAME FROM PERSONALDATA WHERE ID = 1"), u"Åse");
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM NORMER"), u"52");
    }
}

// report, export and backup are recorded before they read anything, with their words; help
// and wrong arguments are not.
TEST(Audit, TheToolsCommandsOnPersonsDataAreRecorded)
{
    auto db = installation();
    ASSERT_TRUE(db);
    ToolOptions options;
    options.noDisplay = true;
    // With no tests stored the export still succeeds and gets its EXPORT row, counting 0 tests.
    EXPECT_EQ(runAdmin(db->folder(), {"export", "-o", "e.txt"}).code, 0);
    // Nobody with number 99 has been added, so the report fails, yet its row is there: it is
    // written before the person is looked up.
    EXPECT_EQ(runAdmin(db->folder(), {"report", "99", "-o", "r.pdf"}, {}, options).code, 1);
    EXPECT_EQ(runAdmin(db->folder(), {"backup", "--help"}).code, 0);
    // The groups are numbered from 0 in the order of the EXPORT row below. It names eleven, so 10
    // is the last and 11 the first that is refused.
    EXPECT_EQ(runAdmin(db->folder(), {"export", "--groups=11"}).code, 2);
    EXPECT_EQ(auditActions(*db),
              QStringList({"ADMIN_COMMAND export -o e.txt",
                           QStringLiteral("EXPORT Navn/ID; Alder; Køn; Teststed; Indlæggelse; "
                                          "Testleder; I øvrigt; Testdato; Besvarelser, item 1 "
                                          "til 175; Skalaernes råscore; Skalaernes T-score\t0 "
                                          "test\t%1/e.txt")
                               .arg(QFileInfo(db->folder()).canonicalFilePath()),
                           "ADMIN_COMMAND report 99 -o r.pdf"}));
    // The help and the refused export took no number, so row 3 is the report; the person comes
    // from its argument.
    EXPECT_EQ(db->scalar("SELECT PERSON_ID FROM AUDITLOG WHERE SEQ = 3"), u"99");
}

// Once its rows are written, an export is recorded as the program records one: its groups,
// the number of tests and the file. One whose row cannot be written leaves its file as it was.
TEST(Audit, AnExportIsRecordedWithItsGroupsTestsAndFile)
{
    auto db = installation();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("INSERT INTO PERSONALDATA (ID, NAME, SEX, AGE, PASECDATA_COUNT) VALUES "
                         "(3, 'Åse', 2, 40, 1)"));
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                        "QUESTIONNUMBER, MODE) VALUES (3, '%1', 175, 9)")
                             .arg(QString::fromLatin1(answersOf('1')))));
    // The audit row holds the file's full path with links resolved, so the expected path has to be
    // resolved in the same way.
    const QString file = QFileInfo(db->folder()).canonicalFilePath() + QStringLiteral("/e.txt");
    // A file with known content is put in place first, to show whether a refused export has
    // touched it.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("gammel\n") == 7);
    old.close();
    // The order matters. The two refused cases come while e.txt still holds the old text, the
    // third replaces it, and the fourth writes to standard output and so leaves the third's
    // heading in place. The second message differs from the first because text already sent to
    // standard output cannot be taken back. Groups 8,0 are recorded in the order of their numbers,
    // not as typed.
    const struct {
        QStringList args;
        bool rowRefused;
        int code;
        QString says;      // on standard error
        QString detail;    // of the EXPORT row; empty: none
        const char* after; // how e.txt begins afterwards
    } cases[] = {
        {{"export", "--groups=8,0", "-o", "e.txt"},
         true,
         1,
         "revisionssporet kan ikke skrives; intet er udført: ",
         {},
         "gammel"},
        {{"export", "--groups=2", "--format", "csv"},
         true,
         1,
         "eksporten er skrevet til standard output, men dens række i revisionssporet kan ikke "
         "skrives: ",
         {},
         "gammel"},
        {{"export", "--groups=8,0", "-o", "e.txt"},
         false,
         0,
         "1 tests eksporteret.",
         "Navn/ID; Besvarelser, item 1 til 175\t1 test\t" + file,
         "NID\t"},
        {{"export", "--groups=2", "--format", "csv"},
         false,
         0,
         "1 tests eksporteret.",
         "Køn\t1 test\tstandard output",
         "NID\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString() + (c.rowRefused ? ", row refused" : ""));
        // The trigger stops only EXPORT rows, so the ADMIN_COMMAND row is still written in the
        // refused cases. IF NOT EXISTS and IF EXISTS let two cases of the same kind follow each
        // other.
        ASSERT_TRUE(db->exec(
            c.rowRefused ? "CREATE TRIGGER IF NOT EXISTS NO_EXPORT BEFORE INSERT ON AUDITLOG WHEN "
                           "NEW.ACTION = 'EXPORT' BEGIN SELECT RAISE(ABORT, 'ingen "
                           "eksport'); END"
                         : "DROP TRIGGER IF EXISTS NO_EXPORT"));
        // The log grows through all four cases; skipping this many rows leaves just those that
        // this run added.
        const int rows = db->scalar("SELECT COUNT(*) FROM AUDITLOG").toInt();
        const ToolRun r = runAdmin(db->folder(), c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        // The trigger's own words must reach the user when the row is refused, and must be absent
        // otherwise.
        EXPECT_EQ(r.err.contains(u"ingen eksport"), c.rowRefused) << r.err.toStdString();
        QStringList expected{"ADMIN_COMMAND " + c.args.join(u' ')};
        if (!c.detail.isEmpty())
            expected << "EXPORT " + c.detail;
        EXPECT_EQ(auditActions(*db).mid(rows), expected);
        // Read in each case, also when the export goes to standard output, since e.txt must then
        // be unchanged.
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().startsWith(c.after));
    }
}
