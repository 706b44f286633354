// Many workstations on one database: N processes of this program, each a workstation with
// its own connection, made from the installation settings of the current directory as the
// program makes it, go through a test leader's day at 100 times its pace with the system's
// own routines (workstationday.h). For each number of workstations it prints the
// throughput of each action, its median and 95th percentile, the failures and what the
// users were told, and the connections the server held at the most; then it checks that
// every run a workstation was told was stored is there whole, and that the register holds
// no half-stored run, no ID twice and an audit trail whose chain verifies. Judges no time.
//
// Usage: workstation_load [--workstations N[,N...]] [--seconds S] [--persons P]
//   (default: 1, 10 and 50 workstations, 60 seconds each, in the current directory's
//   installation; a PostgreSQL server is what it is for). --persons first adds P synthetic
//   persons without tests to the register (registerfill.h), for a register of that size.
// The last line: "load: N workstations, R runs stored, L lost, E errors, p95 store X ms",
// N the most workstations of one round, R, L and E over every round, the 95th percentile
// of the store that round's. A run is lost when a workstation was told it was stored and it
// is not there whole, or when the workstation did not report it stored before it stopped. A
// workstation process that ends by a signal or with an exit code of its own is an error and
// is named on standard error. The exit code is 0 when nothing is lost, every workstation
// ended its day by itself and the register checks whole; 1 otherwise.
//
// For the load program's test, KESTRIN_LOAD_KILL_WORKSTATION=K has workstation K killed by a
// signal, and KESTRIN_LOAD_EXIT_WORKSTATION=K has it end with exit code 3, each with its
// first completed run in hand, not stored.
#include "accounts.h"
#include "benchenv.h"
#include "database.h"
#include "installsettings.h"
#include "loadcheck.h"
#include "passwordhash.h"
#include "registerfill.h"
#include "timings.h"
#include "transaction.h"
#include "workstationday.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace {

const char* const kActions[] = {"connect", "login",  "list",   "page",  "store",
                                "open",    "report", "export", "backup"};
const QString kLoadUser = QStringLiteral("belastning");

struct ActionFigures {
    std::vector<double> ms;
    int errors = 0;
};

struct Round {
    int workstations = 0;
    double seconds = 0;
    std::map<QString, ActionFigures> actions;
    std::map<QString, int> messages; // what the users were told, and how often
    QList<StoredRun> stored;
    int unstored = 0;  // runs a workstation did not report stored before it stopped
    int lost = 0;      // stored runs not there whole, and the unstored
    int connected = 0; // workstations that got their connection
    int stopped = 0;   // workstations that had to be stopped
    int broken = 0;    // workstations that ended by a signal or with an exit code of their own
    long peakConnections = -1;
    int errors() const
    {
        int n = broken;
        for (const auto& [name, a] : actions)
            n += a.errors;
        return n;
    }
};

QString dbmsOf(const DbConnection& c, SQLUSMALLINT what)
{
    char text[256] = {};
    SQLSMALLINT length = 0;
    if (!db::succeeded(SQLGetInfo(c.dbc, what, text, sizeof text, &length)))
        return {};
    return QString::fromUtf8(text);
}

// A PostgreSQL server's setting as SHOW gives it; empty when the question fails.
QString shown(const DbConnection& c, const char* setting)
{
    QString value;
    {
        db::Statement stmt(c.dbc);
        db::TextColumn text;
        if (stmt.valid() &&
            db::fetched(db::executeAndFetch(stmt, QStringLiteral("SHOW ") + QLatin1String(setting),
                                            [&] { text.bind(stmt, 1); })))
            value = text.value();
    }
    db::commit(c.env, c.dbc);
    return value;
}

// The server's version as it gives it (PostgreSQL), or the driver's name for it.
QString serverVersion(const DbConnection& c, bool postgres)
{
    const QString version = postgres ? shown(c, "server_version") : QString();
    return version.isEmpty() ? dbmsOf(c, SQL_DBMS_VER) : version;
}

// The account the workstations log in with, with a fresh password: added, or its password
// set, through the accounts' own routines (each with its audit row).
bool prepareAccount(const DbConnection& c, const QString& password)
{
    const QByteArray form = passwordhash::hash(password);
    const QString leader = QStringLiteral("workstation_load");
    const db::AccountLookup found = db::readAccount(c.env, c.dbc, kLoadUser);
    if (!found.ok)
        return false;
    const db::AccountChangeResult changed =
        found.found ? db::resetPassword(c.env, c.dbc, kLoadUser, form, leader)
                    : db::addAccount(c.env, c.dbc, kLoadUser, form, leader);
    if (found.found && !found.account.active)
        db::setAccountActive(c.env, c.dbc, kLoadUser, true, leader);
    return changed.outcome == db::AccountChange::Done ||
           changed.outcome == db::AccountChange::Unchanged;
}

// Reads what one workstation wrote (workstationday.h) into the round.
void readWorkstation(const QString& file, Round& round)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    std::set<QString> inHand; // completed runs not yet reported stored, by name
    while (!in.atEnd()) {
        const QStringList f = QString::fromUtf8(in.readLine()).chopped(1).split(u'\t');
        if (f.value(0) == u"T" && f.size() == 4) {
            ActionFigures& a = round.actions[f[1]];
            a.ms.push_back(f[2].toDouble());
            if (f[3] != u"1")
                ++a.errors;
            if (f[1] == u"connect" && f[3] == u"1")
                ++round.connected;
        } else if (f.value(0) == u"M" && f.size() >= 3) {
            ++round.messages[f[1] + QStringLiteral(": ") + f.mid(2).join(u' ')];
        } else if (f.value(0) == u"R" && f.size() == 2) {
            inHand.insert(f[1]);
        } else if (f.value(0) == u"S" && f.size() == 4) {
            round.stored.append({f[1].toInt(), f[2], f[3].toLatin1()});
            inHand.erase(f[2]);
        }
    }
    round.unstored += static_cast<int>(inHand.size());
}

// How a workstation process ended, when not by itself at the end of its day (exit code 0, or
// 2 when it could not connect, which its connect line reports); empty when it did.
QString brokenEnd(const QProcess& p)
{
    if (p.error() == QProcess::FailedToStart)
        return QStringLiteral("did not start: ") + p.errorString();
    if (p.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("was ended by signal %1").arg(p.exitCode());
    if (p.exitCode() != 0 && p.exitCode() != 2)
        return QStringLiteral("ended with exit code %1").arg(p.exitCode());
    return {};
}

// A workstation that ended otherwise than by itself is counted and named on standard error,
// with the end of what it wrote there.
void countBrokenEnd(const QProcess& p, int index, const QString& errorFile, Round& round)
{
    const QString end = brokenEnd(p);
    if (end.isEmpty())
        return;
    ++round.broken;
    QFile err(errorFile);
    const QByteArray said = err.open(QIODevice::ReadOnly) ? err.readAll().trimmed() : "";
    std::fprintf(stderr, "workstation_load: workstation %d of %d %s%s%s\n", index,
                 round.workstations, qPrintable(end),
                 said.isEmpty() ? "" : "; it wrote: ", said.right(2000).constData());
}

// The connections the server holds now (client connections of any database); -1 when not
// PostgreSQL or the question fails.
long serverConnections(const DbConnection& c, bool postgres)
{
    if (!postgres || !restoreConnection(c, QDir::currentPath()).ok())
        return -1;
    return scalarOf(c, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE backend_type "
                                      "= 'client backend'"));
}

Round runRound(const DbConnection& c, bool postgres, int workstations, double seconds,
               const QString& tag, const QString& password)
{
    Round round;
    round.workstations = workstations;
    QTemporaryDir out;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTRIN_LOAD_PASSWORD"), password);
    std::vector<std::unique_ptr<QProcess>> processes;
    const BenchClock::time_point start = BenchClock::now();
    for (int k = 0; k < workstations; ++k) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(out.filePath(QStringLiteral("ws-%1.txt").arg(k)));
        p->setStandardErrorFile(out.filePath(QStringLiteral("ws-%1.err").arg(k)));
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), QString::number(k), QStringLiteral("--seconds"),
                  QString::number(seconds), QStringLiteral("--tag"),
                  QStringLiteral("%1/%2").arg(tag).arg(workstations)});
        processes.push_back(std::move(p));
    }
    // The workstations' day, then their retries of what the server refused, then a margin.
    const double limit = seconds + 90;
    for (;;) {
        // A process's end is noticed by asking each; once noticed, its state stays so.
        bool running = false;
        for (auto& p : processes) {
            if (p->state() != QProcess::NotRunning)
                p->waitForFinished(0);
            running = running || p->state() != QProcess::NotRunning;
        }
        if (!running)
            break;
        round.peakConnections = std::max(round.peakConnections, serverConnections(c, postgres));
        if (secondsSince(start) > limit) {
            for (auto& p : processes)
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(5000);
                    ++round.stopped;
                    p->setProperty("stopped", true);
                }
            break;
        }
        QThread::msleep(250);
    }
    round.seconds = secondsSince(start);
    for (int k = 0; k < workstations; ++k) {
        readWorkstation(out.filePath(QStringLiteral("ws-%1.txt").arg(k)), round);
        if (!processes[size_t(k)]->property("stopped").toBool())
            countBrokenEnd(*processes[size_t(k)], k,
                           out.filePath(QStringLiteral("ws-%1.err").arg(k)), round);
    }
    if (!restoreConnection(c, QDir::currentPath()).ok())
        std::fprintf(stderr, "workstation_load: no connection for the check\n");
    round.lost = lostRuns(c, round.stored) + round.unstored;
    return round;
}

void printRound(const Round& r, double plannedSeconds)
{
    std::printf("\n%d workstations: %d connected, %.1f s (day %.0f s at 100x)%s%s, server "
                "connections at most %s\n",
                r.workstations, r.connected, r.seconds, plannedSeconds,
                r.stopped ? qPrintable(QStringLiteral(", %1 stopped").arg(r.stopped)) : "",
                r.broken ? qPrintable(QStringLiteral(", %1 ended abnormally").arg(r.broken)) : "",
                r.peakConnections < 0 ? "-" : qPrintable(QString::number(r.peakConnections)));
    std::printf("  %-8s %7s %8s %10s %10s %7s\n", "action", "count", "per s", "median ms", "p95 ms",
                "errors");
    for (const char* name : kActions) {
        const auto it = r.actions.find(QString::fromLatin1(name));
        if (it == r.actions.end() || it->second.ms.empty())
            continue;
        const Timings t = timingsOf(it->second.ms);
        std::printf("  %-8s %7zu %8.2f %10.1f %10.1f %7d\n", name, it->second.ms.size(),
                    double(it->second.ms.size()) / r.seconds, t.median, t.p95, it->second.errors);
    }
    std::printf("  runs stored %lld, lost %d (of them never stored: %d), errors %d\n",
                static_cast<long long>(r.stored.size()), r.lost, r.unstored, r.errors());
    for (const auto& [text, count] : r.messages)
        std::printf("  told the user %dx: %s\n", count, qPrintable(text.left(600)));
}

double p95Of(const Round& r, const char* action)
{
    const auto it = r.actions.find(QString::fromLatin1(action));
    return it == r.actions.end() || it->second.ms.empty() ? 0 : percentileOf(it->second.ms, 95);
}

// Adds `persons` persons to the register after its last ID and moves the ID counter past
// them, together; on PostgreSQL the planner's figures are brought up to date. False after a
// message on standard error.
bool addPersons(const DbConnection& c, bool postgres, int persons)
{
    const long last = scalarOf(c, QStringLiteral("SELECT LASTID FROM PERSONIDCOUNTER"));
    QString failure = QStringLiteral("the ID counter cannot be read");
    if (last >= 0) {
        db::Transaction transaction(c.env, c.dbc);
        bool ok = transaction.valid();
        const QString statements[] = {
            registerFillStatement(postgres, int(last) + 1, persons),
            QStringLiteral("UPDATE PERSONIDCOUNTER SET LASTID = %1").arg(last + persons)};
        for (const QString& sql : statements) {
            db::Statement stmt(c.dbc);
            if (ok && !(stmt.valid() && db::succeeded(db::execDirect(stmt, sql)))) {
                failure = dbFailure(c, stmt).message;
                ok = false;
            }
        }
        db::Diagnostic diagnostic;
        if (transaction.finish(ok, &diagnostic))
            failure.clear();
        else if (ok)
            failure = diagnostic.message;
    }
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "workstation_load: %d persons could not be added: %s\n", persons,
                     qPrintable(failure));
        return false;
    }
    if (postgres) {
        db::Statement stmt(c.dbc);
        db::execDirect(stmt, QStringLiteral("ANALYZE"));
        db::commit(c.env, c.dbc);
    }
    return true;
}

int runLoad(const QList<int>& counts, double seconds, int persons)
{
    const QString folder = QDir::currentPath();
    DbConnection c;
    InstallSettings settings = readInstallSettings();
    const DbResult connected = DoConnect(c, databaseFileIn(folder), settings.user,
                                         settings.password, workgroupFileIn(folder));
    settings.password.fill(u'\0');
    if (!connected.ok()) {
        std::fprintf(stderr,
                     "workstation_load: no connection to the installation's database in "
                     "%s: %s\n",
                     qPrintable(folder), qPrintable(connected.message));
        return 1;
    }
    const bool postgres = dbmsOf(c, SQL_DBMS_NAME).contains(u"PostgreSQL");
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
    if (!prepareAccount(c, password)) {
        std::fprintf(stderr, "workstation_load: the account %s cannot be prepared\n",
                     qPrintable(kLoadUser));
        return 1;
    }
    if (persons > 0) {
        const BenchClock::time_point start = BenchClock::now();
        if (!addPersons(c, postgres, persons))
            return 1;
        std::printf("workstation_load: %d persons added to the register in %.1f s\n", persons,
                    secondsSince(start));
    }
    const long registered = scalarOf(c, QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA"));
    const QString maxConnections = postgres ? shown(c, "max_connections") : QStringLiteral("-");
    std::printf("workstation_load: %s %s, max_connections %s%s; %d processors; a register of "
                "%ld persons; each workstation a test about every 10 minutes, at 100x: %.0f s a "
                "round\n",
                qPrintable(dbmsOf(c, SQL_DBMS_NAME)), qPrintable(serverVersion(c, postgres)),
                qPrintable(maxConnections),
                postgres ? qPrintable(QStringLiteral(", fsync ") + shown(c, "fsync")) : "",
                QThread::idealThreadCount(), registered, seconds);

    const QString tag = QString::number(QDateTime::currentSecsSinceEpoch(), 36);
    std::vector<Round> rounds;
    for (const int n : counts) {
        rounds.push_back(runRound(c, postgres, n, seconds, tag, password));
        printRound(rounds.back(), seconds);
        std::fflush(stdout);
    }

    std::printf("\n%13s %6s %9s %9s %9s %8s %6s %6s %11s\n", "workstations", "runs", "stores/s",
                "p95 store", "p95 login", "p95 list", "lost", "errors", "connections");
    long long runs = 0;
    int lost = 0, errors = 0, stopped = 0, broken = 0;
    const Round* largest = &rounds.front();
    for (const Round& r : rounds) {
        std::printf("%13d %6lld %9.2f %9.1f %9.1f %8.1f %6d %6d %11s\n", r.workstations,
                    static_cast<long long>(r.stored.size()), double(r.stored.size()) / r.seconds,
                    p95Of(r, "store"), p95Of(r, "login"), p95Of(r, "list"), r.lost, r.errors(),
                    r.peakConnections < 0 ? "-" : qPrintable(QString::number(r.peakConnections)));
        runs += r.stored.size();
        lost += r.lost;
        errors += r.errors();
        stopped += r.stopped;
        broken += r.broken;
        if (r.workstations >= largest->workstations)
            largest = &r;
    }

    const RegisterCheck check = checkRegister(c, loadNamePrefix());
    if (!check.ok)
        std::printf("register: the check could not be made: %s\n", qPrintable(check.failure));
    else
        std::printf("register: %ld persons of the load, %ld without answers, %ld answer rows "
                    "without a person, %ld IDs twice, %ld runs stored twice; audit trail of %d "
                    "rows %s\n",
                    check.loadPersons, check.withoutAnswers, check.answersWithout,
                    check.duplicateIds, check.storedTwice, check.auditRows,
                    check.auditWhole ? "verifies" : "BROKEN");
    disconnectDatabase(c);
    std::printf("load: %d workstations, %lld runs stored, %d lost, %d errors, p95 store %.1f ms\n",
                largest->workstations, runs, lost, errors, p95Of(*largest, "store"));
    // A workstation that had to be stopped, or ended otherwise than by itself, may have been in
    // the middle of a store that no line tells of.
    return lost == 0 && stopped == 0 && broken == 0 && check.whole() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    useOffscreenPlatform();
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption workstations(QStringLiteral("workstations"),
                                          QStringLiteral("Workstations at once (a list with "
                                                         "commas: one round each)."),
                                          QStringLiteral("N"), QStringLiteral("1,10,50"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Seconds of each round."), QStringLiteral("S"),
                                     QStringLiteral("60"));
    const QCommandLineOption persons(QStringLiteral("persons"),
                                     QStringLiteral("Persons without tests added to the register "
                                                    "first."),
                                     QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption worker(QStringLiteral("worker"), QStringLiteral("(internal)"),
                                    QStringLiteral("K"));
    const QCommandLineOption tag(QStringLiteral("tag"), QStringLiteral("(internal)"),
                                 QStringLiteral("TAG"));
    parser.addHelpOption();
    parser.addOptions({workstations, seconds, persons, worker, tag});
    parser.process(application);
    const double roundSeconds = std::max(1.0, parser.value(seconds).toDouble());

    if (parser.isSet(worker)) {
        WorkstationPlan plan;
        plan.index = parser.value(worker).toInt();
        plan.seconds = roundSeconds;
        plan.runTag = parser.value(tag);
        plan.user = kLoadUser;
        plan.password = qEnvironmentVariable("KESTRIN_LOAD_PASSWORD");
        const auto chosen = [&plan](const char* variable) {
            bool set = false;
            return qEnvironmentVariableIntValue(variable, &set) == plan.index && set;
        };
        if (chosen("KESTRIN_LOAD_KILL_WORKSTATION"))
            plan.end = WorkstationEnd::Signal;
        else if (chosen("KESTRIN_LOAD_EXIT_WORKSTATION"))
            plan.end = WorkstationEnd::ExitCode;
        return runWorkstationDay(plan);
    }
    QList<int> counts;
    for (const QString& n : parser.value(workstations).split(u','))
        if (n.toInt() > 0)
            counts.append(n.toInt());
    if (counts.isEmpty()) {
        std::fprintf(stderr, "workstation_load: --workstations takes numbers from 1 up\n");
        return 2;
    }
    return runLoad(counts, roundSeconds, std::max(0, parser.value(persons).toInt()));
}
