#include "workstationday.h"

#include "appstate.h"
#include "audit.h"
#include "backup.h"
#include "database.h"
#include "datastore.h"
#include "exportfile.h"
#include "installsettings.h"
#include "kestrin_q.h"
#include "personlist.h"
#include "reportjob.h"
#include "reportprint.h"
#include "scoring.h"
#include "timings.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// A completed run waiting to be stored: what the person entered and answered.
struct CompletedRun {
    TestPersonRecord person;
    QByteArray answers;
};

class Workstation {
  public:
    explicit Workstation(const WorkstationPlan& plan)
        : plan_(plan), folder_(QDir::currentPath()),
          random_(std::mt19937::result_type(plan.index * 7919 + 17))
    {
    }
    int day();

  private:
    // Waits `realSeconds` of a working day, at 100 times its pace and varied by half either way,
    // so that the workstations do not keep step.
    void pause(double realSeconds);
    // Times one action and writes its line; a failure's text goes with it.
    bool timed(const char* action, const std::function<DbResult()>& step);
    // Writes a line of that kind; tabs and line breaks in the text become blanks.
    void say(const char* kind, const QString& text);

    DbResult logIn();
    DbResult listRegister();
    DbResult pageDown();
    // The earlier-tests screen opened: the list, and now and then a page further down.
    void lookThroughRegister();
    // Ends the process here when the plan says the day is broken off.
    void breakOffAsPlanned();
    CompletedRun newRun(int cycle);
    DbResult store(CompletedRun& run);
    DbResult openResult(int id);
    DbResult printReport();
    DbResult exportRegister();
    DbResult backUp();
    ScoringContext scoringContext(bool* failed) const;

    WorkstationPlan plan_;
    QString folder_;
    std::mt19937 random_;
    DbConnection connection_;
    QTemporaryDir files_;  // the reports, exports and backups of this workstation
    PersonListModel list_; // the earlier-tests list, as the screen reads it
    QList<CompletedRun> unstored_;
    int lastStored_ = 0;
    // The result last opened, for the report.
    TestPersonRecord person_;
    ScoreRecord scores_;
    QByteArray answers_;
};

void Workstation::pause(double realSeconds)
{
    std::uniform_real_distribution<double> vary(0.5, 1.5);
    QThread::usleep(static_cast<unsigned long>(realSeconds * vary(random_) * 1e6 / 100));
}

void Workstation::say(const char* kind, const QString& text)
{
    QString line = text;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    std::printf("%s\t%s\n", kind, qPrintable(line));
    std::fflush(stdout);
}

bool Workstation::timed(const char* action, const std::function<DbResult()>& step)
{
    DbResult result;
    const double ms = millisecondsOf([&] { result = step(); });
    std::printf("T\t%s\t%.3f\t%d\n", action, ms, result.value == 1 ? 1 : 0);
    if (result.value != 1)
        say("M", QLatin1String(action) + u'\t' + QString(result.message).replace(u'\t', u' '));
    std::fflush(stdout);
    return result.value == 1;
}

ScoringContext Workstation::scoringContext(bool* failed) const
{
    return {connection_.env, connection_.dbc,
            [failed](const char*, const QString&) { *failed = true; },
            [failed](const char*, SQLHSTMT) { *failed = true; }};
}

// The login of the test library: the stored password form read and the typed password
// checked against it (Argon2id), the account's state; then its audit row and the last login.
DbResult Workstation::logIn()
{
    DbResult result = readLogin(connection_, plan_.user, plan_.password);
    if (result.value == 1)
        return recordLoggedIn(connection_, plan_.user);
    if (!result.hasMessage)
        result = {0, true, QStringLiteral("login refused (%1)").arg(result.value)};
    return result;
}

// The earlier-tests screen as the start-screen command opens it: its list's first page,
// newest first.
DbResult Workstation::listRegister()
{
    if (DbResult restored = restoreConnection(connection_, folder_); !restored.ok())
        return restored;
    return list_.fill(connection_, SortId, true);
}

// The list scrolled past the rows read: its next page.
DbResult Workstation::pageDown()
{
    return list_.fetchThrough(list_.rowCount());
}

CompletedRun Workstation::newRun(int cycle)
{
    CompletedRun run;
    run.person.NAME =
        loadNamePrefix() + QStringLiteral("%1 %2-%3").arg(plan_.runTag).arg(plan_.index).arg(cycle);
    run.person.SZID = QStringLiteral("Klinik %1").arg(plan_.index % 7);
    run.person.SEX = 1 + int(random_() % 2);
    run.person.AGE = 18 + int(random_() % 70);
    run.person.TESTLEADER = plan_.user;
    run.person.inpatientStatus = 1 + int(random_() % 3);
    const QDate today = QDate::currentDate();
    run.person.testDay = today.day();
    run.person.testMonth = today.month();
    run.person.testYear = today.year();
    run.answers = freshAnswers();
    for (int item = 1; item <= kItemCount; ++item)
        run.answers[item] = (random_() % 2) ? kAnswerTrue : kAnswerFalse;
    return run;
}

// The store at the end of a run, through the test library's routine (the connection made
// again first when the server broke it).
DbResult Workstation::store(CompletedRun& completed)
{
    TestRunState run;
    run.env = connection_.env;
    run.dbc = connection_.dbc;
    run.newRun = true;
    run.person = completed.person;
    run.answers = completed.answers;
    run.highestItem = kItemCount;
    run.storedMode = 9;
    DbResult result = storeCompletedRun(run);
    if (result.value == 1) {
        lastStored_ = run.person.ID;
        std::printf("S\t%d\t%s\t%s\n", run.person.ID, qPrintable(completed.person.NAME),
                    completed.answers.constData());
    }
    return result;
}

// The result page of a stored run: the person and the answer row read, the opening
// recorded in the audit trail, the test scored with the installation's norms.
DbResult Workstation::openResult(int id)
{
    if (DbResult restored = restoreConnection(connection_, folder_); !restored.ok())
        return restored;
    TestRunState run;
    run.env = connection_.env;
    run.dbc = connection_.dbc;
    run.personId = id;
    if (DbResult read = readPersonRow(run); read.value != 1)
        return {0, true, read.message};
    if (DbResult read = readAnswerRow(run, MissingRowIsError); read.value != 1)
        return {0, true, read.message};
    if (DbResult recorded = recordResultOpened(run); recorded.hasMessage)
        return recorded;
    bool failed = false;
    DoScoreTest(scores_, run.answers, run.person.SEX, run.person.inpatientStatus,
                scoringContext(&failed));
    if (failed)
        return {0, true, QStringLiteral("norm lookup failed")};
    person_ = run.person;
    answers_ = run.answers;
    return {};
}

// The report of the result last opened, every section, to a PDF file, recorded in the audit
// trail before it is written.
DbResult Workstation::printReport()
{
    QByteArray selection(kSelectionLength, '0');
    for (int section = 1; section <= 9; ++section)
        if (DoReportSectionExists(section))
            selection[section] = '1';
    const PrintTarget target{{}, files_.filePath(QStringLiteral("rapport.pdf"))};
    if (DbResult recorded = appendAuditRow(connection_, db::AuditAction::ReportPrinted, person_.ID,
                                           reportPrintDetail(selection, target));
        recorded.hasMessage)
        return recorded;
    QString error;
    if (writeReportPdf(target.pdfFile, person_, scores_, answers_, selection, QDate(), &error) != 1)
        return {0, true, error};
    return {};
}

// Every completed test, every group, scored, to a file.
DbResult Workstation::exportRegister()
{
    if (DbResult restored = restoreConnection(connection_, folder_); !restored.ok())
        return restored;
    QSaveFile file(files_.filePath(QStringLiteral("eksport.txt")));
    if (!file.open(QIODevice::WriteOnly))
        return {0, true, file.errorString()};
    exportfile::Groups groups;
    exportfile::parseGroups(QStringLiteral("all"), &groups);
    QString failure;
    bool scoringFailed = false;
    exportfile::ExportHooks hooks;
    hooks.showDbError = [this, &failure](SQLHSTMT stmt) {
        failure = dbFailure(connection_, stmt).message;
    };
    hooks.scoring = scoringContext(&scoringFailed);
    const exportfile::ExportResult result = exportfile::exportTests(
        connection_.env, connection_.dbc, groups, exportfile::Encoding::Windows1252, file, hooks);
    if (result.databaseFailed || scoringFailed) {
        file.cancelWriting();
        return {0, true, failure.isEmpty() ? QStringLiteral("export failed") : failure};
    }
    if (!file.commit())
        return {0, true, file.errorString()};
    return {};
}

DbResult Workstation::backUp()
{
    if (DbResult restored = restoreConnection(connection_, folder_); !restored.ok())
        return restored;
    const BackupOutcome outcome = writeBackup(connection_.env, connection_.dbc, folder_,
                                              files_.filePath(QStringLiteral("backup.mdb")));
    return outcome.ok ? DbResult{} : DbResult{0, true, outcome.error};
}

void Workstation::lookThroughRegister()
{
    // Now and then the test leader scrolls down the list, past the first page.
    if (timed("list", [this] { return listRegister(); }) && random_() % 3 == 0 &&
        list_.canFetchMore({})) {
        pause(10);
        timed("page", [this] { return pageDown(); });
    }
}

void Workstation::breakOffAsPlanned()
{
    if (plan_.end == WorkstationEnd::Signal)
        std::raise(SIGKILL);
    if (plan_.end == WorkstationEnd::ExitCode)
        std::_Exit(3);
}

int Workstation::day()
{
    const BenchClock::time_point start = BenchClock::now();
    // The program's start: the connection with the installation's settings, checked.
    {
        InstallSettings settings = readInstallSettings();
        const bool connected = timed("connect", [&] {
            return DoConnect(connection_, databaseFileIn(folder_), settings.user, settings.password,
                             workgroupFileIn(folder_));
        });
        settings.password.fill(u'\0');
        if (!connected)
            return 2;
    }
    // A day of one completed test every ten minutes: the leader logs in, looks through the
    // register, registers the person, who answers; the run is stored, its result opened and
    // the report printed. Twice a day an export, once a day a backup, at a different hour on
    // each workstation.
    for (int cycle = 0; secondsSince(start) < plan_.seconds; ++cycle) {
        pause(30);
        timed("login", [this] { return logIn(); });
        pause(60);
        lookThroughRegister();
        pause(240);
        unstored_.append(newRun(cycle));
        say("R", unstored_.last().person.NAME);
        breakOffAsPlanned();
        // A run the server refused earlier is kept and stored now, before the new one.
        while (!unstored_.isEmpty() && timed("store", [this] { return store(unstored_.first()); }))
            unstored_.removeFirst();
        if (lastStored_ != 0) {
            pause(30);
            if (timed("open", [this] { return openResult(lastStored_); })) {
                pause(60);
                timed("report", [this] { return printReport(); });
            }
        }
        if ((cycle + plan_.index) % 24 == 5) {
            pause(30);
            timed("export", [this] { return exportRegister(); });
        }
        if ((cycle + plan_.index) % 48 == 11) {
            pause(30);
            timed("backup", [this] { return backUp(); });
        }
        pause(120);
    }
    // At the end of the day a run the server still refused is tried again for a while, as
    // the test leader would when the server is back.
    const BenchClock::time_point end = BenchClock::now();
    while (!unstored_.isEmpty() && secondsSince(end) < 20) {
        QThread::msleep(500);
        while (!unstored_.isEmpty() && timed("store", [this] { return store(unstored_.first()); }))
            unstored_.removeFirst();
    }
    disconnectDatabase(connection_);
    return 0;
}

} // namespace

int runWorkstationDay(const WorkstationPlan& plan)
{
    Workstation workstation(plan);
    return workstation.day();
}
