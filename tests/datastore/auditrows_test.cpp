// The audit rows the test library's record access writes, against real databases of both
// engines: what each action records, and that an action whose row cannot be written (the
// database full or locked) leaves nothing of itself behind.
#include "accounts.h"
#include "audit.h"
#include "datastore.h"
#include "dbconnect.h"
#include "messagebox.h"
#include "odbc.h"
#include "passwordhash.h"
#include "qstrings.h"
#include "testenv.h"
#include "testrunfixture.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using tessutil::msgtest::takeMessages;

namespace {

// A row as the tests compare it: "ACTION|PERSON_ID|USERID|DETAIL".
QStringList rowsOf(const TestDatabase& db)
{
    QStringList out;
    const db::AuditResult r = db::readAudit(db.env(), db.dbc(), {}, [&](const db::AuditRow& row) {
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(QString::fromUtf8(row.action),
                        row.hasPerson ? QString::number(row.personId) : QString(),
                        QString::fromUtf8(row.leader), QString::fromUtf8(row.detail));
    });
    EXPECT_TRUE(r.ok) << r.diagnostic.message.toStdString();
    return out;
}

TestPersonRecord samplePerson()
{
    TestPersonRecord p;
    p.NAME = QStringLiteral("Revision Test");
    p.SZID = QStringLiteral("Klinik Syd");
    p.SEX = 1;
    p.AGE = 52;
    p.TESTLEADER = QStringLiteral("lis");
    p.inpatientStatus = 1;
    p.testDay = 3;
    p.testMonth = 2;
    p.testYear = 2025;
    return p;
}

} // namespace

class AuditRows : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override
    {
        MAKE_TEST_DATABASE_OR_SKIP(db, GetParam());
        run = runOn(*db);
        setLoggedInLeader(QStringLiteral("lis"));
        takeMessages();
    }
    void TearDown() override { setLoggedInLeader({}); }

    // A completed run of `runType`, ready to be stored.
    void prepareRun(int runType)
    {
        run.person = samplePerson();
        run.personId = 0;
        run.runType = runType;
        run.answers = freshAnswers();
        run.answers[1] = '1';
        run.highestItem = 175;
        run.storedMode = 9;
    }
    QString count(const char* table)
    {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }
    void expectWholeChain()
    {
        const db::AuditVerdict v = db::verifyAudit(db->env(), db->dbc());
        EXPECT_TRUE(v.read.ok);
        EXPECT_EQ(v.broken, db::AuditBreak::None) << "at " << v.brokenSeq;
    }

    std::unique_ptr<TestDatabase> db;
    TestRunState run;
};

// Every login outcome leaves its row: a successful one LOGIN (and the leader it names from
// then on), each refusal LOGIN_REFUSED with the name exactly as given (cut to the column's
// 100 characters) and why. The reasons are told apart in the trail only, never on the screen.
TEST_P(AuditRows, LoginsAreRecordedWithTheNameAsGiven)
{
    ASSERT_TRUE(
        db->exec(QStringLiteral("INSERT INTO SEC (USERID, PASSWORD, ACTIVE) VALUES "
                                "('anna', '%1', 1), ('bo', '%1', 0)")
                     .arg(QString::fromLatin1(passwordhash::hash(QStringLiteral("hemmelig"))))));
    const QString longName = QString(150, u'ø') + QString(50, u'x');
    const struct Case {
        QString user;
        const char* password;
        int code;
        QString row;
    } cases[] = {
        {QStringLiteral("anna"), "forkert", 8,
         QStringLiteral("LOGIN_REFUSED||anna|forkert adgangskode")},
        {QStringLiteral("bo"), "hemmelig", 8, QStringLiteral("LOGIN_REFUSED||bo|deaktiveret")},
        {QStringLiteral("ingen"), "hemmelig", 9,
         QStringLiteral("LOGIN_REFUSED||ingen|ukendt navn")},
        {QStringLiteral("o'h \"a\" ra"), "x", 9,
         QStringLiteral("LOGIN_REFUSED||o'h \"a\" ra|ukendt navn")},
        {longName, "x", 9, QStringLiteral("LOGIN_REFUSED||%1|ukendt navn").arg(QString(100, u'ø'))},
        // Bytes that are no UTF-8, as a text decoded from them holds them.
        {QString::fromUtf8("\xff\xfe"
                           "ab\xc3"),
         "x", 9, QStringLiteral("LOGIN_REFUSED||\uFFFD\uFFFDab\uFFFD|ukendt navn")},
        {QStringLiteral("🙂Åse"), "x", 9, QStringLiteral("LOGIN_REFUSED||🙂Åse|ukendt navn")},
        {QStringLiteral("anna"), "hemmelig", 1, QStringLiteral("LOGIN||anna|")},
    };
    QStringList expected;
    for (const Case& c : cases) {
        const DbResult read = readLogin(run, c.user, QString::fromUtf8(c.password));
        EXPECT_EQ(read.value, c.code) << c.user.toStdString();
        EXPECT_FALSE(read.hasMessage) << read.message.toStdString();
        if (read.value == 1) {
            EXPECT_EQ(loggedInLeader(), QStringLiteral("lis"))
                << "not before the login is recorded";
            ASSERT_EQ(recordLoggedIn(run, c.user).value, 1);
        }
        expected << c.row;
    }
    EXPECT_EQ(rowsOf(*db), expected);
    EXPECT_EQ(loggedInLeader(), QStringLiteral("anna"));
    EXPECT_FALSE(db->scalar("SELECT LASTLOGIN FROM SEC WHERE USERID = 'anna'").isEmpty());
    EXPECT_TRUE(takeMessages().isEmpty());
    expectWholeChain();
}

// A stored run, a result opened and particulars edited each leave their row by the leader
// logged in, for the person; the run's row tells screen from paper, the edit's the fields.
TEST_P(AuditRows, EachActionRecordsItsPerson)
{
    QStringList expected;
    for (int runType : {RunOnScreen, RunPaperForm}) {
        prepareRun(runType);
        ASSERT_EQ(storeCompletedRun(run).value, 1);
        const QString id = QString::number(run.person.ID);
        expected << QStringLiteral("RUN_STORED|%1|lis|%2")
                        .arg(id, QString::fromUtf8(runType == RunOnScreen ? "skærm" : "papir"));
        ASSERT_EQ(recordResultOpened(run).value, 1);
        expected << QStringLiteral("RESULT_OPENED|%1|lis|").arg(id);
    }
    // A result opened from the register: the person ID the run was opened with.
    run.person = TestPersonRecord();
    run.personId = 1;
    ASSERT_EQ(recordResultOpened(run).value, 1);
    expected << QStringLiteral("RESULT_OPENED|1|lis|");

    run.personId = 2;
    ASSERT_EQ(readPersonRow(run).value, 1);
    const TestPersonRecord before = run.person;
    run.person.NAME = QStringLiteral("Nyt Navn");
    run.person.testYear = 2026;
    ASSERT_EQ(updatePerson(run, before).value, 1);
    expected << QStringLiteral("PERSON_EDITED|2|lis|navn, testdato");
    EXPECT_EQ(db->scalar("SELECT NAME FROM PERSONALDATA WHERE ID = 2"), u"Nyt Navn");

    EXPECT_EQ(rowsOf(*db), expected);
    EXPECT_TRUE(takeMessages().isEmpty());
    expectWholeChain();
}

// The database full or locked while the audit row is written: the action fails with a
// message that names the audit trail and gives the database's answer, and nothing of it
// stands: no person, no answers, no changed particulars, no row, no new leader.
TEST_P(AuditRows, AnActionWhoseRowCannotBeWrittenLeavesNothing)
{
    const bool sqlite = GetParam() == Engine::SQLite;
    prepareRun(RunOnScreen);
    ASSERT_EQ(storeCompletedRun(run).value, 1); // a person to open and edit
    const int stored = run.person.ID;
    ASSERT_TRUE(db->exec("DELETE FROM AUDITLOG"));

    // The run's own connection, one that waits only briefly for a lock.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    QString impatient = db->connectionString();
    if (sqlite)
        impatient.replace(QStringLiteral("Timeout=10000"), QStringLiteral("Timeout=200"));
    ASSERT_TRUE(db::fetched(db::openConnection(impatient, &env, &dbc)));
    run.env = env;
    run.dbc = dbc;
    if (!sqlite) {
        db::Statement stmt(dbc);
        ASSERT_TRUE(db::succeeded(db::execDirect(stmt, QStringLiteral("SET lock_timeout = 300"))));
    }

    struct Fault {
        const char* name;
        const char* says; // in the database's answer
        std::function<std::unique_ptr<HeldWriteLock>()> begin;
        std::function<void()> end;
    };
    const Fault faults[] = {
        {"full", sqlite ? "full" : "No space left",
         [&] {
             EXPECT_TRUE(setAuditTableFull(*db, true));
             return std::unique_ptr<HeldWriteLock>();
         },
         [&] { EXPECT_TRUE(setAuditTableFull(*db, false)); }},
        // Another workstation in the middle of a write: on SQLite the whole database, on
        // PostgreSQL the audit table alone, so the action's own statements go through first.
        {"locked", sqlite ? "locked" : "lock timeout",
         [&] {
             auto lock = sqlite ? std::make_unique<HeldWriteLock>(*db)
                                : std::make_unique<HeldWriteLock>(
                                      *db, QStringLiteral("LOCK TABLE AUDITLOG IN EXCLUSIVE MODE"));
             EXPECT_TRUE(lock->held());
             return lock;
         },
         [] {}},
    };
    // A lock on the whole SQLite database stops the action's own first write already.
    auto expectRefused = [sqlite](const DbResult& r, const Fault& f, const char* action,
                                  bool ownWrites = false) {
        EXPECT_EQ(r.value, 0) << f.name << " " << action;
        if (!(ownWrites && sqlite && f.name == std::string("locked"))) {
            EXPECT_TRUE(r.message.startsWith(qStr(StrAuditNotWritten).section(u'%', 0, 0)))
                << f.name << " " << action << ": " << r.message.toStdString();
        }
        EXPECT_TRUE(r.message.contains(QLatin1String(f.says), Qt::CaseInsensitive))
            << f.name << " " << action << ": " << r.message.toStdString();
    };

    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        {
            auto lock = f.begin();
            // The run: neither the person nor the answers.
            prepareRun(RunPaperForm);
            const DbResult store = storeCompletedRun(run);
            expectRefused(store, f, "store", true);
            EXPECT_EQ(run.person.ID, 0);
            // The edit: the particulars as they were.
            run.personId = stored;
            run.person = samplePerson();
            run.person.ID = stored;
            const TestPersonRecord before = run.person;
            run.person.NAME = QStringLiteral("Ikke gemt");
            expectRefused(updatePerson(run, before), f, "edit", true);
            // The result and the login: refused, the leader as before.
            expectRefused(recordResultOpened(run), f, "result");
            expectRefused(recordLoggedIn(run, QStringLiteral("anna")), f, "login");
            EXPECT_EQ(loggedInLeader(), QStringLiteral("lis"));
            f.end();
        }
        EXPECT_EQ(count("PERSONALDATA"), u"1");
        EXPECT_EQ(count("PASECDATA"), u"1");
        EXPECT_EQ(
            db->scalar(QStringLiteral("SELECT NAME FROM PERSONALDATA WHERE ID = %1").arg(stored)),
            u"Revision Test");
        EXPECT_EQ(count("AUDITLOG"), u"0");
        // The connection is back in automatic commit, and the next action stands whole.
        SQLULEN autoCommit = 0;
        SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &autoCommit, SQL_IS_UINTEGER, nullptr);
        EXPECT_EQ(autoCommit, SQLULEN(SQL_AUTOCOMMIT_ON));
    }
    prepareRun(RunOnScreen);
    EXPECT_EQ(storeCompletedRun(run).value, 1);
    EXPECT_EQ(count("AUDITLOG"), u"1");
    EXPECT_TRUE(takeMessages().isEmpty()) << "the record access shows nothing itself";
    expectWholeChain();
    db::closeConnection(&env, &dbc);
}

INSTANTIATE_TEST_SUITE_P(Engines, AuditRows, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineParamName);

// The fields a PERSON_EDITED row names, in the dialog's order.
TEST(PersonEditedDetail, NamesTheFieldsThatDiffer)
{
    const TestPersonRecord base = samplePerson();
    const struct {
        std::function<void(TestPersonRecord&)> change;
        const char* detail;
    } cases[] = {
        {[](TestPersonRecord&) {}, "ingen"},
        {[](TestPersonRecord& p) { p.NAME += u'x'; }, "navn"},
        {[](TestPersonRecord& p) { p.AGE = 53; }, "alder"},
        {[](TestPersonRecord& p) { p.SEX = 2; }, "køn"},
        {[](TestPersonRecord& p) { p.SZID.clear(); }, "teststed"},
        {[](TestPersonRecord& p) { p.inpatientStatus = 3; }, "indlæggelse"},
        {[](TestPersonRecord& p) { p.TESTLEADER = QStringLiteral("bo"); }, "testleder"},
        {[](TestPersonRecord& p) { p.OTHER = QStringLiteral("ny"); }, "i øvrigt"},
        {[](TestPersonRecord& p) { p.testDay = 4; }, "testdato"},
        {[](TestPersonRecord& p) {
             p.testYear = 2024;
             p.OTHER = QStringLiteral("ny");
             p.NAME.clear();
         },
         "navn, i øvrigt, testdato"},
    };
    for (const auto& c : cases) {
        TestPersonRecord after = base;
        c.change(after);
        EXPECT_EQ(changedPersonFields(base, after), QString::fromUtf8(c.detail));
    }
}
