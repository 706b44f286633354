/*
 * Prepares what a database test runs against: a PostgreSQL server, a freshly initialised
 * installation on either engine, and faults to provoke in it. Servers are announced through
 * environment variables, which the connection templates read, so a server must be set up before
 * the first TestDatabase is created on it. TestDatabase::create passes its template on through the
 * process's install settings, and those stay pointed at the database created last until install()
 * is called on another. The later helpers block, fill, damage or age such a database through
 * connections of their own.
 */
#include "testenv.h"

#include "admincommands.h"
#include "dbconnect.h"
#include "installsettings.h"
#include "odbc.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

const char* engineName(Engine e)
{
    return e == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// A script that cannot start, runs longer than 90 seconds, crashes or exits with a nonzero code
// counts as failed. The failure is recorded in the running test with the script's error output, so
// callers may ignore the result. The output is handed over even then.
bool runPgServer(const QStringList& arguments, QByteArray* output)
{
    QProcess p;
    p.start(QStringLiteral(PGSERVER_SCRIPT), arguments);
    const bool ok =
        p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << "pgserver.sh " << arguments.join(u' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    if (output)
        *output = p.readAllStandardOutput();
    return ok;
}

namespace {

// Sets or, when it was not set, unsets an environment variable.
void restoreVariable(const char* name, bool wasSet, const QByteArray& value)
{
    if (wasSet)
        qputenv(name, value);
    else
        qunsetenv(name);
}

// The fields of /proc/PID/stat after the process's name, which may hold blanks and
// parentheses: the first is the state (field 3), then the parent (field 4); empty when
// the process has ended.
QList<QByteArray> processFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // Searching for the last parenthesis keeps a name such as "a) b" from shifting the fields.
    // From "12 (a) b) S 7 ..." the text after ") " is "S 7 ...", so index 0 is the state and index
    // 1 the parent.
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 ? QList<QByteArray>() : line.mid(nameEnd + 2).trimmed().split(' ');
}

} // namespace

QString testRunFolder()
{
    // The nearest ctest process above this one, named by its ID and start time.
    for (qint64 pid = getppid(); pid > 1;) {
        const QList<QByteArray> fields = processFields(pid);
        // Index 0 is field 3, so the start time, field 22, is at index 19 and at least 20 fields
        // are needed. The start time keeps a reused process ID from naming the folder of an
        // earlier run.
        if (fields.size() < 20)
            return {};
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ctest")
            return QStringLiteral("/tmp/kestrin-test-run-%1-%2")
                .arg(pid)
                .arg(QString::fromLatin1(fields[19]));
        pid = fields[1].toLongLong();
    }
    return {};
}

// With no fixtures asked for, this succeeds and leaves the environment alone. Otherwise the first
// fixture that fails ends the loop, and variables set for fixtures before it stay set. `error` is
// written without a check, so it must not be null.
bool useTestRunServers(QString* error)
{
    const QStringList wanted =
        qEnvironmentVariable("KESTRIN_TEST_FIXTURES").split(u',', Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return true;
    const QString folder = testRunFolder();
    if (folder.isEmpty()) {
        *error = QStringLiteral("servers of a test run asked for, but no ctest process runs "
                                "this test");
        return false;
    }
    for (const QString& fixture : wanted) {
        if (fixture == u"postgres") {
            QFile file(folder + QStringLiteral("/postgres.env"));
            if (!file.open(QIODevice::ReadOnly)) {
                *error = file.fileName() + QStringLiteral(": ") + file.errorString();
                return false;
            }
            QByteArray port, password;
            // The values start after the 5 characters of "port=" and the 9 of "password=". Other
            // lines are ignored, and of a repeated key the last one counts.
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.startsWith("port="))
                    port = line.mid(5);
                else if (line.startsWith("password="))
                    password = line.mid(9);
            }
            if (port.isEmpty() || password.isEmpty()) {
                *error = file.fileName() + QStringLiteral(": no port or password");
                return false;
            }
            qputenv("KESTRIN_PG_PORT", port);
            qputenv("KESTRIN_PG_PASSWORD", password);
        } else if (fixture == u"cups") {
            const QString cups = folder + QStringLiteral("/cups");
            qputenv("CUPS_SERVER", QFile::encodeName(cups + QStringLiteral("/cups.sock")));
            qputenv("KESTRIN_CUPS_DIR", QFile::encodeName(cups));
        } else {
            *error = QStringLiteral("unknown server of a test run: ") + fixture;
            return false;
        }
    }
    return true;
}

// The old port and password are saved in the initialisers, before the body overwrites them.
// Whether each was set is kept separately, because qgetenv gives an empty value both for an empty
// variable and for a missing one.
OwnPostgresServer::OwnPostgresServer(int maxConnections)
    : m_savedPort(qgetenv("KESTRIN_PG_PORT")), m_savedPassword(qgetenv("KESTRIN_PG_PASSWORD")),
      m_portWasSet(qEnvironmentVariableIsSet("KESTRIN_PG_PORT")),
      m_passwordWasSet(qEnvironmentVariableIsSet("KESTRIN_PG_PASSWORD"))
{
    // The process ID separates test programs that run at the same time, and the counter separates
    // servers within one program.
    static std::atomic<int> counter{0};
    m_folder = QStringLiteral("/tmp/kestrin-test-pgown-%1-%2").arg(getpid()).arg(counter++);
    // Base 36 gives only digits and lower-case letters, so the password fits into the PWD= part of
    // a connection string without quoting.
    const QByteArray password =
        QByteArray::number(QRandomGenerator::system()->generate64(), 36) + "x";
    QByteArray output;
    // The script inherits the limit through the environment. It is unset right after the start, so
    // that a later server does not take it over.
    if (maxConnections > 0)
        qputenv("KESTRIN_PG_MAX_CONNECTIONS", QByteArray::number(maxConnections));
    m_running = runPgServer({QStringLiteral("start"), m_folder,
                             QStringLiteral(KESTRIN_PG_FIRST_PORT), QString::fromLatin1(password)},
                            &output);
    qunsetenv("KESTRIN_PG_MAX_CONNECTIONS");
    // Everything after "port " is taken as the port, so it must be the last thing printed: "port
    // 5440" and a line end give "5440". Without it the server counts as not running, even if the
    // script succeeded.
    const qsizetype at = output.indexOf("port ");
    m_port = at < 0 ? QString() : QString::fromLatin1(output.mid(at + 5).trimmed());
    m_running = m_running && !m_port.isEmpty();
    // After a failed start the port may be empty, and postgresAvailable() then reports no server
    // instead of falling back to the one used before.
    qputenv("KESTRIN_PG_PORT", m_port.toLatin1());
    qputenv("KESTRIN_PG_PASSWORD", password);
}

// Servers whose lifetimes overlap must end in reverse order of creation, since each one puts back
// the variables it found. The stop command runs after a failed start too.
OwnPostgresServer::~OwnPostgresServer()
{
    restoreVariable("KESTRIN_PG_PORT", m_portWasSet, m_savedPort);
    restoreVariable("KESTRIN_PG_PASSWORD", m_passwordWasSet, m_savedPassword);
    runPgServer({QStringLiteral("stop"), m_folder});
}

// The port and password variables stay as they are, so connection strings built while the server
// is halted still name this one.
bool OwnPostgresServer::halt()
{
    return runPgServer({QStringLiteral("halt"), m_folder});
}

bool OwnPostgresServer::resume()
{
    return runPgServer({QStringLiteral("resume"), m_folder});
}

QStringList folderEntries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("KESTRIN_PG_PORT");
}

// Only the port and the database are filled in. %3 and %4 remain in the text for
// formatConnectionString, which gets the user and password as its last two arguments.
QString postgresTemplate(const QString& database)
{
    return QStringLiteral("DRIVER={PostgreSQL ANSI};Server=127.0.0.1;Port=%1;Database=%2;"
                          "UID=%3;PWD=%4;")
        .arg(qEnvironmentVariable("KESTRIN_PG_PORT"), database);
}

void setInstallSettings(const QString& connectionTemplate, const QString& user,
                        const QString& password)
{
    auto s = tessutil::openRegistryKey(QStringLiteral("SOFTWARE\\Tarnvale Rizurez\\KESTRIN"), true);
    s->setValue(QStringLiteral("ConnectionString"), connectionTemplate);
    s->setValue(QStringLiteral("DatabaseUser"), user);
    s->setValue(QStringLiteral("DatabasePassword"), password);
    s->sync();
}

DoubleEntrySetting::DoubleEntrySetting(bool on)
{
    auto s = tessutil::openRegistryKey(QStringLiteral("SOFTWARE\\Tarnvale Rizurez\\KESTRIN"), true);
    s->setValue(QStringLiteral("DoubleEntry"), on);
    s->sync();
}

// The value is removed, not set back to what it was before the constructor ran.
DoubleEntrySetting::~DoubleEntrySetting()
{
    auto s = tessutil::openRegistryKey(QStringLiteral("SOFTWARE\\Tarnvale Rizurez\\KESTRIN"), true);
    s->remove(QStringLiteral("DoubleEntry"));
    s->sync();
}

static bool connectWith(const QString& connection, SQLHENV* env, SQLHDBC* dbc)
{
    return db::fetched(db::openConnection(connection, env, dbc));
}

// The handles come by value, so the caller's variables keep their old contents. Whoever may close
// twice has to clear them, as HeldWriteLock::release does.
static void disconnect(SQLHENV env, SQLHDBC dbc)
{
    db::closeConnection(&env, &dbc);
}

static QString pgPassword()
{
    return qEnvironmentVariable("KESTRIN_PG_PASSWORD");
}

// SQL_NO_DATA counts as success, because ODBC 3 returns it for an UPDATE or DELETE that matches no
// row. If no statement could be allocated, the message is looked up without a statement handle.
static bool execOn(SQLHENV env, SQLHDBC dbc, const QString& sql, QString* error)
{
    db::Statement stmt(dbc);
    const SQLRETURN rc = stmt.valid() ? db::execDirect(stmt, sql) : SQL_ERROR;
    if (db::fetched(rc) || rc == SQL_NO_DATA)
        return true;
    if (error)
        *error =
            db::firstDiagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT).message;
    return false;
}

std::unique_ptr<TestDatabase> TestDatabase::create(Engine engine)
{
    static std::atomic<int> counter{0};
    std::unique_ptr<TestDatabase> t(new TestDatabase);
    t->m_engine = engine;
    if (!t->m_dir.isValid())
        return nullptr;

    QString user, password;
    if (engine == Engine::SQLite) {
        t->m_template = defaultConnectionTemplate();
    } else {
        if (!postgresAvailable())
            return nullptr;
        // The name is stored before CREATE DATABASE runs, so from here on each early return lets
        // the destructor drop whatever was created.
        t->m_pgDatabase = QStringLiteral("kt_%1_%2").arg(getpid()).arg(counter++);
        SQLHENV env;
        SQLHDBC dbc;
        const bool ok =
            connectWith(formatConnectionString(postgresTemplate(QStringLiteral("postgres")), {}, {},
                                               QStringLiteral("kestrin"), pgPassword()),
                        &env, &dbc) &&
            execOn(env, dbc, QStringLiteral("CREATE DATABASE ") + t->m_pgDatabase, nullptr);
        disconnect(env, dbc);
        if (!ok)
            return nullptr;
        t->m_template = postgresTemplate(t->m_pgDatabase);
        user = QStringLiteral("kestrin");
        password = pgPassword();
    }
    // adminInit() takes no arguments: it has to find the connection in the install settings and
    // its place in the current folder, so both are set before the call.
    setInstallSettings(t->m_template, user, password);

    const QString previous = QDir::currentPath();
    QDir::setCurrent(t->m_dir.path());
    const int rc = adminInit();
    // The current folder belongs to the whole process, so it is put back before the result is
    // examined, on failure too.
    QDir::setCurrent(previous);
    if (rc != 0)
        return nullptr;
    if (!t->connectAnother(&t->m_env, &t->m_dbc))
        return nullptr;
    return t;
}

QString TestDatabase::connectionString() const
{
    const QString dir = m_dir.path();
    const QString user = m_engine == Engine::SQLite ? QString() : QStringLiteral("kestrin");
    const QString password = m_engine == Engine::SQLite ? QString() : pgPassword();
    return formatConnectionString(m_template, dir + QStringLiteral("/KESTRIN.mdb"),
                                  dir + QStringLiteral("/vadiv.mdw"), user, password);
}

bool TestDatabase::connectAnother(SQLHENV* env, SQLHDBC* dbc) const
{
    return connectWith(connectionString(), env, dbc);
}

void TestDatabase::install() const
{
    setInstallSettings(m_template,
                       m_engine == Engine::SQLite ? QString() : QStringLiteral("kestrin"),
                       m_engine == Engine::SQLite ? QString() : pgPassword());
}

TestDatabase::~TestDatabase()
{
    // The own connection is closed first, and the drop goes through the "postgres" database,
    // because PostgreSQL refuses to drop the database a session is connected to. FORCE ends
    // sessions that a test left open there.
    disconnect(m_env, m_dbc);
    if (m_engine == Engine::PostgreSQL && !m_pgDatabase.isEmpty()) {
        SQLHENV env;
        SQLHDBC dbc;
        if (connectWith(formatConnectionString(postgresTemplate(QStringLiteral("postgres")), {}, {},
                                               QStringLiteral("kestrin"), pgPassword()),
                        &env, &dbc))
            execOn(env, dbc,
                   QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase),
                   nullptr);
        disconnect(env, dbc);
    }
}

// Each call opens and closes its own connection, so the statement takes no part in a transaction
// open on dbc().
bool TestDatabase::exec(const QString& sql, QString* error)
{
    SQLHENV env;
    SQLHDBC dbc;
    if (!connectAnother(&env, &dbc)) {
        if (error)
            *error = QStringLiteral("no connection");
        disconnect(env, dbc);
        return false;
    }
    const bool ok = execOn(env, dbc, sql, error);
    disconnect(env, dbc);
    return ok;
}

// An empty string stands for a failed connection, a failed statement and a result without rows
// alike. The inner block ends the statement before its connection is closed.
QString TestDatabase::scalar(const QString& sql)
{
    SQLHENV env;
    SQLHDBC dbc;
    QString value;
    if (connectAnother(&env, &dbc)) {
        db::Statement stmt(dbc);
        db::LongTextColumn col;
        if (db::fetched(db::execDirect(stmt, sql)) && db::succeeded(col.bind(stmt, 1)) &&
            db::fetched(SQLFetch(stmt)))
            value = col.value();
    }
    disconnect(env, dbc);
    return value;
}

// An empty action makes every insert into AUDITLOG fail; "X" adds WHEN (NEW.ACTION = 'X') and lets
// other rows through. The action goes into the SQL as it is, so it must not hold a quote.
// Switching on twice without switching off fails, as the trigger already exists.
bool setAuditTableFull(TestDatabase& db, bool full, const QString& action)
{
    const QString when =
        action.isEmpty() ? QString() : QStringLiteral(" WHEN (NEW.ACTION = '%1')").arg(action);
    if (db.engine() == Engine::SQLite)
        return db.exec(full ? QStringLiteral("CREATE TRIGGER AUDIT_FULL BEFORE INSERT ON AUDITLOG"
                                             "%1 BEGIN SELECT RAISE(ABORT, 'database or disk is "
                                             "full'); END")
                                  .arg(when)
                            : QStringLiteral("DROP TRIGGER AUDIT_FULL"));
    if (!full)
        return db.exec(QStringLiteral("DROP TRIGGER audit_full ON AUDITLOG"));
    // The function has to exist before the trigger that names it. Switching off drops only the
    // trigger, hence OR REPLACE for the next time.
    return db.exec(QStringLiteral(
               "CREATE OR REPLACE FUNCTION audit_full() RETURNS trigger AS $$ BEGIN RAISE "
               "EXCEPTION 'could not extend file: No space left on device' USING ERRCODE = "
               "'disk_full'; END $$ LANGUAGE plpgsql")) &&
           db.exec(QStringLiteral("CREATE TRIGGER audit_full BEFORE INSERT ON AUDITLOG FOR EACH "
                                  "ROW%1 EXECUTE FUNCTION audit_full()")
                       .arg(when));
}

// With autocommit off, the statement's transaction and its locks last until release(). If a step
// fails, m_held stays false.
HeldWriteLock::HeldWriteLock(const TestDatabase& db, const QString& statement)
{
    if (!db.connectAnother(&m_env, &m_dbc) || !db::succeeded(db::setAutoCommit(m_dbc, false)))
        return;
    db::Statement stmt(m_dbc);
    m_held = db::succeeded(db::execDirect(stmt, statement));
}

void HeldWriteLock::release()
{
    // The rollback comes before the disconnect, since ODBC refuses to disconnect while a
    // transaction is open.
    if (m_dbc != SQL_NULL_HDBC)
        SQLTransact(m_env, m_dbc, SQL_ROLLBACK);
    disconnect(m_env, m_dbc);
    m_env = SQL_NULL_HENV;
    m_dbc = SQL_NULL_HDBC;
    m_held = false;
}

// A refused connection is the only way out of the loop, so the database must be on a server with a
// connection limit, such as an OwnPostgresServer started with maxConnections.
FilledServer::FilledServer(const TestDatabase& db)
{
    for (;;) {
        SQLHENV env = SQL_NULL_HENV;
        SQLHDBC dbc = SQL_NULL_HDBC;
        if (!db.connectAnother(&env, &dbc)) {
            disconnect(env, dbc);
            return;
        }
        m_connections.emplace_back(env, dbc);
    }
}

void FilledServer::release()
{
    for (auto& [env, dbc] : m_connections)
        disconnect(env, dbc);
    m_connections.clear();
}

// Works on PostgreSQL only; 0 means that the process could not be determined.
int serverProcessOf(SQLHDBC dbc)
{
    db::Statement stmt(dbc);
    db::IntColumn pid;
    if (!db::succeeded(db::execDirect(stmt, QStringLiteral("SELECT pg_backend_pid()"))) ||
        !db::succeeded(pid.bind(stmt, 1)) || !db::fetched(SQLFetch(stmt)))
        return 0;
    return pid.get();
}

// The request goes over a new connection, so `pid` may be the process behind db.dbc(). True means
// that the signal was sent; the process may still be ending.
bool endServerProcess(TestDatabase& db, int pid)
{
    return db.scalar(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)) == u"1";
}

// Device and inode stay the same when a file is rewritten in place and differ when another file is
// renamed over it. A path that cannot be examined gives {0, 0}, so two missing files compare
// equal.
std::pair<quint64, quint64> fileIdentity(const QString& path)
{
    struct stat s = {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0)
        return {0, 0};
    return {quint64(s.st_dev), quint64(s.st_ino)};
}

// Needs a current installation and works once on it, since the dropped tables and columns are gone
// the second time. Each statement runs on its own connection, so after a failure the earlier ones
// remain in effect. LASTID matches the highest ID inserted.
bool makeEarlierInstallation(TestDatabase& db)
{
    const char* const statements[] = {
        "DROP TABLE AUDITLOG",
        "DROP TABLE RESPONSETIMES",
        "ALTER TABLE SEC DROP COLUMN ACTIVE",
        "ALTER TABLE SEC DROP COLUMN LASTLOGIN",
        "INSERT INTO SEC (USERID, PASSWORD) VALUES ('lis', 'gammel1')",
        "INSERT INTO SEC (USERID, PASSWORD) VALUES ('bo', 'gammel2')",
        "INSERT INTO PERSONALDATA (ID, NAME, AGE, EXTRA2) VALUES (1, 'Åse', 40, 1)",
        "INSERT INTO PERSONALDATA (ID, NAME, AGE, EXTRA2) VALUES (2, 'Øjvind', 51, 1)",
        "INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, MODE) VALUES (1, '0121', 9)",
        "UPDATE PERSONIDCOUNTER SET LASTID = 2",
    };
    for (const char* sql : statements) {
        QString error;
        // The names hold Å and Ø, so the text must be read as UTF-8 and not as Latin-1.
        if (!db.exec(QString::fromUtf8(sql), &error)) {
            ADD_FAILURE() << sql << ": " << error.toStdString();
            return false;
        }
    }
    return true;
}

// The list has seven entries in a fixed order, with an empty one where a query fails, so lists
// taken before and after a step can be compared directly. After makeEarlierInstallation the second
// entry is "2" and the fifth "0121".
QStringList earlierInstallationContents(TestDatabase& db)
{
    QStringList contents;
    for (const char* sql : {
             "SELECT COUNT(*) FROM NORMER",
             "SELECT LASTID FROM PERSONIDCOUNTER",
             "SELECT COUNT(*) FROM PERSONALDATA",
             "SELECT NAME FROM PERSONALDATA WHERE ID = 2",
             "SELECT ANSWERS FROM PASECDATA WHERE PERSONALDATA_ID = 1",
             "SELECT PASSWORD FROM SEC WHERE USERID = 'bo'",
             "SELECT COUNT(*) FROM SEC",
         })
        contents << db.scalar(QLatin1String(sql));
    return contents;
}
