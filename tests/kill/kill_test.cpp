// A process that stores completed runs in a loop is killed (SIGKILL) at random moments,
// many times over, on both engines; and the PostgreSQL server under such a process is
// stopped hard (as by a power failure) at random moments. Afterwards every person has its
// answer row and every answer row its person, every run the process reported stored is
// there, and SQLite's integrity check passes. KESTRIN_KILL_ROUNDS sets the number of kills
// per engine, KESTRIN_HALT_ROUNDS the number of server stops.
// kestrin-admin report, export and backup are killed at random moments while they write
// their file into the installation's folder: each time the file there is the one before or a
// whole new one, and once each has run to its end again the folder holds the database and
// those files only. KESTRIN_WRITE_KILL_ROUNDS sets the number of kills per command.
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <thread>

namespace {

int rounds(const char* variable, int otherwise)
{
    const int n = qEnvironmentVariableIntValue(variable);
    return n > 0 ? n : otherwise;
}

// One round: the storing process is started, and once it has connected and a random moment
// has passed, `interrupt` ends its work. The IDs it reported stored are added to *reported;
// false when it never got going.
bool storeUntilInterrupted(const TestDatabase& db, std::mt19937& random,
                           const std::function<void(QProcess&)>& interrupt, std::set<int>* reported,
                           QByteArray* errors)
{
    QProcess p;
    p.setWorkingDirectory(db.folder());
    p.start(QStringLiteral(KESTRIN_STORE_LOOP), QStringList());
    if (!p.waitForStarted(30000))
        return false;
    QByteArray out;
    while (!out.contains("klar\n") && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    if (!out.contains("klar\n")) {
        *errors = p.readAllStandardError();
        p.kill();
        p.waitForFinished(30000);
        return false;
    }
    // A random moment within the next few runs: before, inside or after a transaction.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    interrupt(p);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(30000);
    }
    out += p.readAllStandardOutput();
    *errors = p.readAllStandardError();
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("gemt "))
            reported->insert(line.mid(5).toInt());
    return true;
}

// No person without its answer row, no answer row without its person, and every run
// reported stored there whole; the number of runs stored.
int expectNothingHalfStored(TestDatabase& db, const std::set<int>& reported)
{
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA p WHERE NOT EXISTS "
                                       "(SELECT 1 FROM PASECDATA a WHERE a.PERSONALDATA_ID = "
                                       "p.ID)")),
              u"0");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA a WHERE NOT EXISTS "
                                       "(SELECT 1 FROM PERSONALDATA p WHERE p.ID = "
                                       "a.PERSONALDATA_ID)")),
              u"0");
    const int stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")).toInt();
    EXPECT_GE(stored, int(reported.size()));
    QStringList ids;
    for (const int id : reported)
        ids << QString::number(id);
    if (!ids.isEmpty()) {
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE QUESTIONNUMBER "
                                           "= 175 AND PERSONALDATA_ID IN (%1)")
                                .arg(ids.join(u','))),
                  QString::number(ids.size()));
    }
    return stored;
}

} // namespace

class KilledWhileStoring : public testing::TestWithParam<Engine> {};

TEST_P(KilledWhileStoring, LeavesNoHalfStoredRun)
{
    if (GetParam() == Engine::PostgreSQL && !postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server for this run";
    std::unique_ptr<TestDatabase> db = TestDatabase::create(GetParam());
    ASSERT_TRUE(db);
    db->install(); // the helper reads the same installation settings

    const int kills = rounds("KESTRIN_KILL_ROUNDS", 40);
    std::mt19937 random(20251218);
    std::set<int> reported;
    for (int round = 0; round < kills; ++round) {
        QProcess::ExitStatus status = QProcess::NormalExit;
        QByteArray errors;
        ASSERT_TRUE(storeUntilInterrupted(
            *db, random,
            [&](QProcess& p) {
                ::kill(pid_t(p.processId()), SIGKILL);
                p.waitForFinished(30000);
                status = p.exitStatus();
            },
            &reported, &errors))
            << errors.toStdString();
        EXPECT_EQ(status, QProcess::CrashExit) << "round " << round << ": " << errors.toStdString();
    }

    const int stored = expectNothingHalfStored(*db, reported);
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")), u"ok");
    }
    std::printf("%s: %d kills, %d runs stored, %zu of them reported before the kill\n",
                engineName(GetParam()), kills, stored, reported.size());
}

INSTANTIATE_TEST_SUITE_P(Engines, KilledWhileStoring,
                         testing::Values(Engine::SQLite, Engine::PostgreSQL), engineParamName);

// The server is stopped hard under the storing process, which reports the failed store and
// ends; the server is started again for the next round.
TEST(ServerStoppedWhileStoring, LeavesNoHalfStoredRun)
{
    OwnPostgresServer server;
    ASSERT_TRUE(server.running());
    std::unique_ptr<TestDatabase> db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    db->install();

    const int halts = rounds("KESTRIN_HALT_ROUNDS", 10);
    std::mt19937 random(20261218);
    std::set<int> reported;
    for (int round = 0; round < halts; ++round) {
        QByteArray errors;
        bool halted = false;
        ASSERT_TRUE(storeUntilInterrupted(
            *db, random, [&](QProcess&) { halted = server.halt(); }, &reported, &errors))
            << errors.toStdString();
        ASSERT_TRUE(halted);
        // The failed store is told with the driver's text, not as a crash.
        EXPECT_TRUE(errors.contains("store_loop: ")) << "round " << round;
        ASSERT_TRUE(server.resume());
    }
    const int stored = expectNothingHalfStored(*db, reported);
    std::printf("PostgreSQL: %d hard stops, %d runs stored, %zu of them reported before "
                "the stop\n",
                halts, stored, reported.size());
}

namespace {

// One of the tool's commands that write a file, and what makes its file whole.
struct Writing {
    const char* name;
    const char* file;
    QStringList args;
};

std::string paramName(const testing::TestParamInfo<Writing>& p)
{
    return p.param.name;
}

void PrintTo(const Writing& w, std::ostream* out)
{
    *out << w.name;
}

ino_t inodeOf(const QString& file)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

QString output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "" when the file is a whole one of its kind, else what is wrong with it.
std::string wholeness(const Writing& w, const QString& file)
{
    const QByteArray bytes = fileBytes(file);
    if (bytes.isEmpty())
        return "empty";
    if (QLatin1String(w.name) == u"report") {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        p.waitForFinished(60000);
        return p.exitCode() == 0 ? "" : "pdfinfo: " + p.readAllStandardError().toStdString();
    }
    if (QLatin1String(w.name) == u"export")
        return bytes.endsWith("\r\n") ? "" : "no CR LF at the end";
    const QString check =
        output(QStringLiteral("sqlite3"), {file, QStringLiteral("PRAGMA integrity_check")});
    return check == u"ok\n" ? "" : "integrity_check: " + check.toStdString();
}

} // namespace

class KilledWhileWriting : public testing::TestWithParam<Writing> {};

TEST_P(KilledWhileWriting, LeavesTheEarlierFileOrAWholeNewOne)
{
    const Writing& w = GetParam();
    std::unique_ptr<TestDatabase> db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    db->install();
    // Persons with completed tests, so that each file has some size.
    for (int id = 1; id <= 40; ++id) {
        ASSERT_TRUE(db->exec(
            QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, OTHER, "
                           "PDDATE, PASECDATA_COUNT, EXTRA2) VALUES (%1, 'Person %1', 'Klinik', "
                           "%2, 40, 'Ole', 'Kontrol', '2024-06-03', 1, 1)")
                .arg(id)
                .arg(1 + id % 2)));
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                            "TESTDATE, QUESTIONNUMBER, MODE) VALUES (%1, '%2', "
                                            "'2024-06-03', 175, 9)")
                                 .arg(id)
                                 .arg(QLatin1String('0' + QByteArray(175, id % 3 ? '1' : '2')))));
    }
    const QString folder = db->folder();
    const QString target = QDir(folder).filePath(QLatin1String(w.file));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    auto start = [&](QProcess& p) {
        p.setWorkingDirectory(folder);
        p.setProcessEnvironment(environment);
        p.setProgram(QStringLiteral(KESTRIN_ADMIN));
        p.setArguments(w.args);
        p.start();
        return p.waitForStarted(30000);
    };
    auto runWhole = [&]() -> qint64 {
        QElapsedTimer clock;
        clock.start();
        QProcess p;
        EXPECT_TRUE(start(p));
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return clock.elapsed();
    };
    // The first file, and how long a whole run takes.
    const qint64 whole = std::max<qint64>(runWhole(), 1);
    ASSERT_EQ(wholeness(w, target), "");
    const QStringList settled = folderEntries(folder);

    const int kills = rounds("KESTRIN_WRITE_KILL_ROUNDS", 6);
    std::mt19937 random(20261220);
    int killedWhileRunning = 0, killedWhileWriting = 0, replaced = 0;
    QByteArray earlier = fileBytes(target);
    ino_t earlierFile = inodeOf(target);
    const QString temporaryPrefix = QStringLiteral(".%1.").arg(QLatin1String(w.file));
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        QProcess p;
        ASSERT_TRUE(start(p));
        // Most of a run is starting and reading; the moments lean towards its end, where the
        // file is written, and some fall after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(whole / 4 + random() % whole));
        if (p.state() == QProcess::Running) {
            ::kill(pid_t(p.processId()), SIGKILL);
            ++killedWhileRunning;
        }
        p.waitForFinished(120000);
        const QByteArray now = fileBytes(target);
        const ino_t nowFile = inodeOf(target);
        if (nowFile != earlierFile) {
            ASSERT_EQ(wholeness(w, target), "");
            earlierFile = nowFile;
            ++replaced;
        } else {
            EXPECT_EQ(now, earlier) << "the file was changed in place";
        }
        earlier = now;
        // What a killed run left goes with the next one: never more than one run's leftovers.
        int temporaries = 0;
        for (const QString& name : folderEntries(folder))
            if (name.startsWith(temporaryPrefix) && !name.contains(u'-'))
                ++temporaries;
        EXPECT_LE(temporaries, 1) << folderEntries(folder).join(u' ').toStdString();
        killedWhileWriting += temporaries;
    }
    runWhole();
    EXPECT_EQ(wholeness(w, target), "");
    EXPECT_EQ(folderEntries(folder), settled);
    std::printf("%s: %d kills, %d of them while it ran, %d while it wrote its temporary file; "
                "the file was replaced whole %d times, else left as it was\n",
                w.name, kills, killedWhileRunning, killedWhileWriting, replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, KilledWhileWriting,
    testing::Values(Writing{"report", "report.pdf", {"report", "1", "-o", "report.pdf"}},
                    Writing{"export", "export.txt", {"export", "-o", "export.txt"}},
                    Writing{"backup", "backup.mdb", {"backup", "backup.mdb"}}),
    paramName);
