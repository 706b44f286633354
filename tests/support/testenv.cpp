#include "testenv.h"

#include "admincommands.h"
#include "dbconnect.h"
#include "installsettings.h"
#include "odbc.h"
#include "settings.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <atomic>
#include <unistd.h>

const char* engineName(Engine e)
{
    return e == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

bool runPgServer(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(PGSERVER_SCRIPT), arguments);
    const bool ok =
        p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << "pgserver.sh " << arguments.join(u' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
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

} // namespace

OwnPostgresServer::OwnPostgresServer(const QString& folder, const QString& port)
    : m_folder(folder), m_port(port), m_savedPort(qgetenv("KESTRIN_PG_PORT")),
      m_savedPassword(qgetenv("KESTRIN_PG_PASSWORD")),
      m_portWasSet(qEnvironmentVariableIsSet("KESTRIN_PG_PORT")),
      m_passwordWasSet(qEnvironmentVariableIsSet("KESTRIN_PG_PASSWORD"))
{
    const QByteArray password =
        QByteArray::number(QRandomGenerator::system()->generate64(), 36) + "x";
    m_running =
        runPgServer({QStringLiteral("start"), m_folder, m_port, QString::fromLatin1(password)});
    qputenv("KESTRIN_PG_PORT", m_port.toLatin1());
    qputenv("KESTRIN_PG_PASSWORD", password);
}

OwnPostgresServer::~OwnPostgresServer()
{
    restoreVariable("KESTRIN_PG_PORT", m_portWasSet, m_savedPort);
    restoreVariable("KESTRIN_PG_PASSWORD", m_passwordWasSet, m_savedPassword);
    runPgServer({QStringLiteral("stop"), m_folder});
}

bool OwnPostgresServer::halt()
{
    return runPgServer({QStringLiteral("halt"), m_folder});
}

bool OwnPostgresServer::resume()
{
    return runPgServer({QStringLiteral("resume"), m_folder, m_port});
}

QStringList folderEntries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("KESTRIN_PG_PORT");
}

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

static bool connectWith(const QString& connection, SQLHENV* env, SQLHDBC* dbc)
{
    return db::fetched(db::openConnection(connection, env, dbc));
}

static void disconnect(SQLHENV env, SQLHDBC dbc)
{
    db::closeConnection(&env, &dbc);
}

static QString pgPassword()
{
    return qEnvironmentVariable("KESTRIN_PG_PASSWORD");
}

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
    setInstallSettings(t->m_template, user, password);

    const QString previous = QDir::currentPath();
    QDir::setCurrent(t->m_dir.path());
    const int rc = adminInit();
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

HeldWriteLock::HeldWriteLock(const TestDatabase& db, const QString& statement)
{
    if (!db.connectAnother(&m_env, &m_dbc) || !db::succeeded(db::setAutoCommit(m_dbc, false)))
        return;
    db::Statement stmt(m_dbc);
    m_held = db::succeeded(db::execDirect(stmt, statement));
}

void HeldWriteLock::release()
{
    if (m_dbc != SQL_NULL_HDBC)
        SQLTransact(m_env, m_dbc, SQL_ROLLBACK);
    disconnect(m_env, m_dbc);
    m_env = SQL_NULL_HENV;
    m_dbc = SQL_NULL_HDBC;
    m_held = false;
}

int serverProcessOf(SQLHDBC dbc)
{
    db::Statement stmt(dbc);
    db::IntColumn pid;
    if (!db::succeeded(db::execDirect(stmt, QStringLiteral("SELECT pg_backend_pid()"))) ||
        !db::succeeded(pid.bind(stmt, 1)) || !db::fetched(SQLFetch(stmt)))
        return 0;
    return pid.get();
}

bool endServerProcess(TestDatabase& db, int pid)
{
    return db.scalar(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)) == u"1";
}
