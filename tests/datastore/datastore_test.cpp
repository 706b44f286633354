// The test library's record access against real databases of both engines.
#include "datastore.h"
#include "dbconnect.h"
#include "messagebox.h"
#include "odbc.h"
#include "passwordhash.h"
#include "runstate.h"
#include "testenv.h"

#include <QDate>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using tessutil::msgtest::takeMessages;

class Datastore : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override
    {
        db = TestDatabase::create(GetParam());
        if (!db && GetParam() == Engine::PostgreSQL && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server for the tests";
        ASSERT_TRUE(db) << "test database could not be made";
        runState() = TestRunState();
        runState().env = db->env();
        runState().dbc = db->dbc();
        takeMessages();
    }
    void TearDown() override { runState() = TestRunState(); }

    static TestPersonRecord samplePerson(const QString& name)
    {
        TestPersonRecord p;
        p.NAME = name;
        p.SZID = QStringLiteral("Klinik 'Nord'; afd. -- 3");
        p.SEX = 2;
        p.AGE = 47;
        p.TESTLEADER = QStringLiteral("Testleder\tmed tab");
        p.OTHER = QStringLiteral("Bemærkning \"citat\"");
        p.inpatientStatus = 3;
        p.testDay = 29;
        p.testMonth = 2;
        p.testYear = 2024;
        return p;
    }

    // Reads the stored person back into a cleared run state.
    TestPersonRecord readBack(int id)
    {
        runState().person = TestPersonRecord();
        runState().personId = id;
        EXPECT_EQ(DoReadPersonRow(), 1);
        return runState().person;
    }

    std::unique_ptr<TestDatabase> db;
};

TEST_P(Datastore, PersonTextsAreStoredAndReadBackUnchanged)
{
    const QString names[] = {
        QStringLiteral("O'Brien; DROP TABLE PERSONALDATA --"),
        QString(49, QChar(u'æ')),
        QStringLiteral("Åse Øster-Ærø\tfane"),
        // A U+FEFF (byte-order mark) is a character like the others, first or alone too.
        QStringLiteral("\uFEFFAnna"),
        QStringLiteral("\uFEFF"),
        QStringLiteral("\uFEFF\uFEFFBo\uFEFF"),
    };
    for (const QString& name : names) {
        runState().person = samplePerson(name);
        ASSERT_EQ(DoInsertPD(), 1) << name.toStdString();
        const int id = runState().person.ID;
        const TestPersonRecord back = readBack(id);
        EXPECT_EQ(back.ID, id);
        EXPECT_EQ(back.NAME, name);
        EXPECT_EQ(back.SZID, samplePerson(name).SZID);
        EXPECT_EQ(back.TESTLEADER, samplePerson(name).TESTLEADER);
        EXPECT_EQ(back.OTHER, samplePerson(name).OTHER);
        // The remarks too, read through the same columns.
        runState().person.OTHER = name;
        ASSERT_EQ(DoUpdatePD(), 1);
        EXPECT_EQ(readBack(id).OTHER, name);
        EXPECT_EQ(back.SEX, 2);
        EXPECT_EQ(back.AGE, 47);
        EXPECT_EQ(back.inpatientStatus, 3);
        EXPECT_EQ(back.EXTRA2, 1);
        EXPECT_EQ(back.testDay, 29);
        EXPECT_EQ(back.testMonth, 2);
        EXPECT_EQ(back.testYear, 2024);
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "6");
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_P(Datastore, LongTextsFromOtherToolsAreReadAsTheirFirst49Characters)
{
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, OTHER) VALUES "
                                        "(70000, '%1', '%2', NULL)")
                             .arg(QString(60, u'ø'), QString(50, u'x'))));
    const TestPersonRecord back = readBack(70000);
    EXPECT_EQ(back.ID, 70000);
    EXPECT_EQ(back.NAME, QString(49, u'ø'));
    EXPECT_EQ(back.SZID, QString(49, u'x'));
    EXPECT_EQ(back.OTHER, QString());
}

TEST_P(Datastore, PersonReadOfMissingRowReportsAndLeavesRecord)
{
    runState().person = samplePerson(QStringLiteral("Uændret"));
    runState().personId = 12345;
    EXPECT_EQ(DoReadPersonRow(), 0);
    EXPECT_EQ(runState().person.NAME, QStringLiteral("Uændret"));
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("KESTRIN"));
    EXPECT_FALSE(boxes[0].text.isEmpty());
}

TEST_P(Datastore, AnswerReadModes)
{
    runState().personId = 77;
    runState().answers = "junk";
    runState().highestItem = 5;
    runState().storedMode = 9;
    EXPECT_EQ(DoReadAnswerRow(MissingRowExpected), 9);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(runState().answers.isEmpty());
    EXPECT_EQ(runState().highestItem, 0);
    EXPECT_EQ(runState().storedMode, 0);

    runState().answers = "junk";
    EXPECT_EQ(DoReadAnswerRow(MissingRowIsError), 0);
    EXPECT_EQ(takeMessages().size(), 1);
    EXPECT_TRUE(runState().answers.isEmpty());

    ASSERT_TRUE(db->exec("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, QUESTIONNUMBER, MODE) "
                         "VALUES (77, NULL, 12, 0)"));
    EXPECT_EQ(DoReadAnswerRow(MissingRowIsError), 1);
    EXPECT_TRUE(runState().answers.isEmpty());
    EXPECT_EQ(runState().highestItem, 12);
    EXPECT_EQ(runState().storedMode, 0);
}

TEST_P(Datastore, CompletedRunStoresPersonAndAnswersTogether)
{
    runState().person = samplePerson(QStringLiteral("Fuldført"));
    runState().answers = freshAnswers();
    runState().answers[1] = '1';
    runState().answers[175] = '2';
    runState().highestItem = 175;
    runState().storedMode = 9;
    const FixedToday today(QDate(2031, 12, 31));
    ASSERT_EQ(DoStoreCompletedRun(), 1);
    const int id = runState().person.ID;
    EXPECT_GT(id, 0);

    runState().answers.clear();
    runState().personId = id;
    ASSERT_EQ(DoReadAnswerRow(MissingRowIsError), 1);
    EXPECT_EQ(runState().answers.size(), kAnswerLength);
    EXPECT_EQ(runState().answers[1], '1');
    EXPECT_EQ(runState().answers[175], '2');
    EXPECT_EQ(runState().highestItem, 175);
    EXPECT_EQ(runState().storedMode, 9);
    EXPECT_EQ(runState().kept_TESTDATE[0], 31);
    EXPECT_EQ(runState().kept_TESTDATE[1], 12);
    EXPECT_EQ(runState().kept_TESTDATE[2], 2031);
    EXPECT_EQ(
        db->scalar(
              QStringLiteral("SELECT TESTDATE FROM PASECDATA WHERE PERSONALDATA_ID = %1").arg(id))
            .left(10),
        QStringLiteral("2031-12-31"));
}

TEST_P(Datastore, FailedAnswerInsertLeavesNoPersonBehind)
{
    ASSERT_TRUE(db->exec("DROP TABLE PASECDATA"));
    runState().person = samplePerson(QStringLiteral("Mistet"));
    runState().answers = freshAnswers();
    runState().storedMode = 9;
    EXPECT_EQ(DoStoreCompletedRun(), 0);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
    // The connection is back in automatic commit: the next statement stands on its own.
    runState().person = samplePerson(QStringLiteral("Næste"));
    EXPECT_EQ(DoInsertPD(), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "1");
}

TEST_P(Datastore, IdsAboveSmallIntegerRangeAndNeverReused)
{
    ASSERT_TRUE(db->exec("UPDATE PERSONIDCOUNTER SET LASTID = 40000"));
    runState().person = samplePerson(QStringLiteral("Stor"));
    ASSERT_EQ(DoInsertPD(), 1);
    EXPECT_EQ(runState().person.ID, 40001);
    EXPECT_EQ(readBack(40001).NAME, QStringLiteral("Stor"));
    ASSERT_TRUE(db->exec("DELETE FROM PERSONALDATA"));
    EXPECT_EQ(DoAllocatePersonId(), 40002);
}

TEST_P(Datastore, MissingCounterGivesMinusOneAndNoPersonRow)
{
    ASSERT_TRUE(db->exec("DROP TABLE PERSONIDCOUNTER"));
    EXPECT_EQ(DoAllocatePersonId(), -1);
    EXPECT_EQ(takeMessages().size(), 1);
    runState().person = samplePerson(QStringLiteral("Uden ID"));
    EXPECT_EQ(DoInsertPD(), 0);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 2); // the driver's text, then that the person cannot be stored
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("kan ikke gemmes")));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
}

TEST_P(Datastore, TwoWorkstationsNeverReceiveTheSameId)
{
    constexpr int kPerStation = 60;
    std::vector<int> ids[2];
    std::thread stations[2];
    bool connected[2] = {false, false};
    for (int s = 0; s < 2; ++s) {
        stations[s] = std::thread([&, s] {
            SQLHENV env;
            SQLHDBC dbc;
            connected[s] = db->connectAnother(&env, &dbc);
            if (!connected[s])
                return;
            for (int i = 0; i < kPerStation; ++i)
                ids[s].push_back(allocatePersonIdOn(env, dbc, nullptr));
            SQLDisconnect(dbc);
            SQLFreeConnect(dbc);
            SQLFreeEnv(env);
        });
    }
    for (auto& t : stations)
        t.join();
    ASSERT_TRUE(connected[0] && connected[1]);
    std::set<int> all;
    for (const auto& v : ids)
        for (int id : v) {
            EXPECT_NE(id, -1);
            all.insert(id);
        }
    EXPECT_EQ(all.size(), size_t(2 * kPerStation));
    EXPECT_EQ(*all.rbegin(), 2 * kPerStation);
}

TEST_P(Datastore, PersonUpdateChangesOnlyThatRow)
{
    runState().person = samplePerson(QStringLiteral("Første"));
    ASSERT_EQ(DoInsertPD(), 1);
    const int first = runState().person.ID;
    runState().person = samplePerson(QStringLiteral("Anden"));
    ASSERT_EQ(DoInsertPD(), 1);

    runState().person = readBack(first);
    runState().person.NAME = QStringLiteral("Rettet; '--");
    runState().person.AGE = 99;
    runState().person.testDay = 1;
    runState().person.testMonth = 12;
    runState().person.testYear = 2026;
    ASSERT_EQ(DoUpdatePD(), 1);
    const TestPersonRecord back = readBack(first);
    EXPECT_EQ(back.NAME, QStringLiteral("Rettet; '--"));
    EXPECT_EQ(back.AGE, 99);
    EXPECT_EQ(back.testMonth, 12);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA WHERE NAME = 'Anden'"), "1");
}

TEST_P(Datastore, LoginReadAndPasswordUpdate)
{
    const QByteArray hashed = passwordhash::hash(QStringLiteral("hemmelig"));
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES "
                                        "('anna', '%1'), ('o''hara', 'Plain9'), "
                                        "('tom', ''), ('nul', NULL)")
                             .arg(QString::fromLatin1(hashed))));
    struct Case {
        const char* user;
        const char* password;
        int result;
        bool upgrade;
    } cases[] = {
        {"anna", "hemmelig", 1, false}, {"anna", "Hemmelig", 8, false},
        {"o'hara", "Plain9", 1, true},  {"o'hara", "plain9", 8, false},
        {"o'hara", "Plain", 8, false},  {"tom", "", 8, false},
        {"tom", "x", 8, false},         {"nul", "x", 8, false},
        {"ingen", "x", 9, false},       {"anna' OR '1'='1", "x", 9, false},
    };
    for (const Case& c : cases) {
        bool upgrade = true;
        EXPECT_EQ(DoReadLogin(QString::fromUtf8(c.user), QString::fromUtf8(c.password), &upgrade),
                  c.result)
            << c.user << " / " << c.password;
        if (c.result == 1) {
            EXPECT_EQ(upgrade, c.upgrade) << c.user;
        }
    }
    EXPECT_TRUE(takeMessages().isEmpty());

    ASSERT_EQ(DoUpdatePassword(QStringLiteral("o'hara"), QStringLiteral("nytæøå")), 1);
    EXPECT_TRUE(
        db->scalar("SELECT PASSWORD FROM SEC WHERE USERID = 'o''hara'").startsWith("$argon2id$"));
    EXPECT_EQ(DoReadLogin(QStringLiteral("o'hara"), QStringLiteral("Plain9")), 8);
    EXPECT_EQ(DoReadLogin(QStringLiteral("o'hara"), QStringLiteral("nytæøå")), 1);

    // An account removed meanwhile: the change is reported, not claimed.
    EXPECT_EQ(DoUpdatePassword(QStringLiteral("væk"), QStringLiteral("nyt123")), 0);
    EXPECT_EQ(takeMessages().size(), 1);
}

TEST_P(Datastore, MissingLoginTableIsReportedWithTheDriversText)
{
    ASSERT_TRUE(db->exec("DROP TABLE SEC"));
    EXPECT_EQ(DoReadLogin(QStringLiteral("anna"), QStringLiteral("x")), 0);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("SEC"), Qt::CaseInsensitive))
        << boxes[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, Datastore, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineParamName);

TEST(DatastoreErrorBox, FallbackTextWhenTheDriverHasNone)
{
    runState() = TestRunState();
    takeMessages();
    EXPECT_EQ(showDbErrorText(QString()), 0);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Error i databasanrop."));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("KESTRIN"));
}

// The server ends the connection in the middle of a transaction whose statements went
// through: the commit is reported failed, never done, and nothing of the transaction stands.
TEST(DatastoreConnection, ACommitOverABrokenConnectionFails)
{
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    std::unique_ptr<TestDatabase> db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE HALV (X INTEGER)")));
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    ASSERT_TRUE(db->connectAnother(&env, &dbc));
    const int pid = serverProcessOf(dbc);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(db::succeeded(db::setAutoCommit(dbc, false)));
    {
        db::Statement insert(dbc);
        ASSERT_TRUE(db::succeeded(db::prepare(insert, "INSERT INTO HALV (X) VALUES (1)")));
        ASSERT_TRUE(db::succeeded(db::execute(insert)));
        ASSERT_TRUE(endServerProcess(*db, pid));
    } // the statement is dropped on the broken connection
    EXPECT_FALSE(db::succeeded(db::commit(env, dbc)));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM HALV")), u"0");
    db::closeConnection(&env, &dbc);
}
