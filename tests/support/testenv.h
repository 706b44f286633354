#pragma once
// Test support: an isolated environment per test process (settings in a temporary
// folder, message boxes captured) and fresh databases of both engines.

#include "today.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sql.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <string>

enum class Engine { SQLite, PostgreSQL };
const char* engineName(Engine e);
// Test names for tests run on both engines.
inline std::string engineParamName(const ::testing::TestParamInfo<Engine>& p)
{
    return engineName(p.param);
}

// A fresh installation database with the four tables, the counter and the norm rows,
// made by the installation tool's own code, and one open connection to it.
class TestDatabase {
  public:
    static std::unique_ptr<TestDatabase> create(Engine engine);
    ~TestDatabase();

    Engine engine() const { return m_engine; }
    SQLHENV env() const { return m_env; }
    SQLHDBC dbc() const { return m_dbc; }
    QString folder() const { return m_dir.path(); }
    // The connection template that reaches this database (for the installation settings).
    QString connectionTemplate() const { return m_template; }
    // The whole connection string, with the database files and the account filled in.
    QString connectionString() const;

    // Runs a statement on a connection of its own; false with the driver's message in
    // *error when it fails.
    bool exec(const QString& sql, QString* error = nullptr);
    // The first column of the first row, as text ("" when there is none).
    QString scalar(const QString& sql);

    // Opens one more connection to the same database (a second workstation).
    bool connectAnother(SQLHENV* env, SQLHDBC* dbc) const;

    // Points the installation settings at this database.
    void install() const;

  private:
    TestDatabase() = default;
    Engine m_engine = Engine::SQLite;
    QTemporaryDir m_dir;
    QString m_template;
    QString m_pgDatabase;
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
};

// Makes every insert into the audit table AUDITLOG fail as on a full disk (or, with
// `action`, the inserts of that action only; the database's answer holds "full" on SQLite,
// "No space left" on PostgreSQL), or, with `full` false, lets them through again.
bool setAuditTableFull(TestDatabase& db, bool full, const QString& action = {});

// Another workstation in the middle of a transaction that holds a lock, from construction
// until release() (or its end), which rolls it back. By default the write lock of an SQLite
// database, taken by a table made and never committed; `statement` takes another lock, such
// as "LOCK TABLE ... IN EXCLUSIVE MODE" on PostgreSQL.
class HeldWriteLock {
  public:
    explicit HeldWriteLock(const TestDatabase& db, const QString& statement = QStringLiteral(
                                                       "CREATE TABLE HELD (X INTEGER)"));
    ~HeldWriteLock() { release(); }
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;
    bool held() const { return m_held; }
    void release();

  private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_held = false;
};

// Other workstations that take every connection the database's server has left, from
// construction until release() (or its end). full(): whether at least one was taken and the
// server then refused the next.
class FilledServer {
  public:
    explicit FilledServer(const TestDatabase& db);
    ~FilledServer() { release(); }
    FilledServer(const FilledServer&) = delete;
    FilledServer& operator=(const FilledServer&) = delete;
    bool full() const { return !m_connections.empty(); }
    void release();

  private:
    std::vector<std::pair<SQLHENV, SQLHDBC>> m_connections;
};

// The PostgreSQL server process that serves a connection, asked on that connection (0 when
// the question fails).
int serverProcessOf(SQLHDBC dbc);
// Has the server end that process, and with it the connection, as when the network or the
// server fails; asked on a connection of its own to the database. Whether it did.
bool endServerProcess(TestDatabase& db, int pid);

// Runs tests/support/pgserver.sh with the arguments (start, stop, halt or resume, for a
// server of a test's own); false, with a test failure that gives the script's errors, when
// it fails. Its standard output goes to *output.
bool runPgServer(const QStringList& arguments, QByteArray* output = nullptr);

// The folder of the ctest run this process belongs to (support/testrun.sh), or "" when no
// ctest process runs it.
QString testRunFolder();
// Points this process at the servers of its ctest run that its test entry asks for in
// KESTRIN_TEST_FIXTURES ("postgres", "cups", separated by commas): KESTRIN_PG_PORT and
// KESTRIN_PG_PASSWORD at the run's PostgreSQL server, CUPS_SERVER and KESTRIN_CUPS_DIR at
// its CUPS scheduler, whatever they held before. False, with the reason in *error,
// when a server asked for cannot be found.
bool useTestRunServers(QString* error);

// A PostgreSQL server of a test's own, one the test may stop and start: started in a folder
// of its own on a free port with a random password, and for the object's lifetime the
// tests' PostgreSQL settings (KESTRIN_PG_PORT, KESTRIN_PG_PASSWORD) point at it. Its end
// restores the settings and stops the server.
class OwnPostgresServer {
  public:
    // maxConnections: the max_connections it starts with (0: the start script's own, which
    // resume() always takes).
    explicit OwnPostgresServer(int maxConnections = 0);
    ~OwnPostgresServer();
    OwnPostgresServer(const OwnPostgresServer&) = delete;
    OwnPostgresServer& operator=(const OwnPostgresServer&) = delete;
    // Whether it started.
    bool running() const { return m_running; }
    QString port() const { return m_port; }
    // Stops the server hard, as a power failure does; resume() starts it again on its port.
    bool halt();
    bool resume();

  private:
    QString m_folder, m_port;
    bool m_running = false;
    QByteArray m_savedPort, m_savedPassword;
    bool m_portWasSet = false, m_passwordWasSet = false;
};

// Makes the database one that the earlier version's "kestrin-admin init" made, without the
// audit trail, the response times and SEC's ACTIVE and LASTLOGIN, and in use: accounts "lis" and
// "bo", persons 1 "Åse" (with a completed answer row) and 2 "Øjvind", the ID counter at 2. False,
// with a test failure naming the statement, when one fails.
bool makeEarlierInstallation(TestDatabase& db);
// What an upgrade of such a database must keep, one text per table's rows asked.
QStringList earlierInstallationContents(TestDatabase& db);

// The device and inode of the file a path leads to, through links; {0, 0} when there is
// none. Two paths of one file have the same identity, a file replaced by another a new one.
std::pair<quint64, quint64> fileIdentity(const QString& path);

// Whether the tests' PostgreSQL server is running (KESTRIN_PG_PORT is set).
bool postgresAvailable();

// Makes `var` (a std::unique_ptr<TestDatabase>) a fresh database of `engine`, in a test body
// or a fixture's SetUp: the test is skipped where the engine is PostgreSQL and the suite has
// no server, and fails where the database cannot be made otherwise.
#define MAKE_TEST_DATABASE_OR_SKIP(var, engine)                                                    \
    do {                                                                                           \
        (var) = TestDatabase::create(engine);                                                      \
        if (!(var) && (engine) == Engine::PostgreSQL && !postgresAvailable())                      \
            GTEST_SKIP() << "no PostgreSQL server for the tests";                                  \
        ASSERT_TRUE(var) << "test database could not be made";                                     \
    } while (false)

// Every entry of a folder (hidden ones, links to nothing, devices and pipes too), sorted.
QStringList folderEntries(const QString& folder);
// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& file);
QString postgresTemplate(const QString& database);

// Fixes the day that the program and the test library take as today, for the life of the
// object.
class FixedToday {
  public:
    explicit FixedToday(const QDate& day) { tessutil::fixToday(day); }
    ~FixedToday() { tessutil::fixToday(QDate()); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

// Paper forms keyed twice (the installation setting "DoubleEntry") for the life of the
// object; its end removes the setting again.
class DoubleEntrySetting {
  public:
    explicit DoubleEntrySetting(bool on);
    ~DoubleEntrySetting();
    DoubleEntrySetting(const DoubleEntrySetting&) = delete;
    DoubleEntrySetting& operator=(const DoubleEntrySetting&) = delete;
};

// Sets the installation settings (system scope) of this test process.
void setInstallSettings(const QString& connectionTemplate, const QString& user,
                        const QString& password);
