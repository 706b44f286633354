// The test library's record access against real databases of both engines.
#include "datastore.h"
#include "dbconnect.h"
#include "dbfailure.h"
#include "messagebox.h"
#include "odbc.h"
#include "passwordhash.h"
#include "qstrings.h"
#include "testenv.h"
#include "testrunfixture.h"

#include <QDate>
#include <QWidget>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using tessutil::msgtest::takeMessages;

// A fixture that runs each test once per engine. SetUp makes the database and the run the record
// access works on. The routines under test put their outcome in a DbResult and open no message
// box; a test that wants to see the box passes the result to show() and then collects it with
// takeMessages(). So an empty takeMessages() straight after a call proves the routine kept quiet,
// and one after show() gives what the user would read.
class Datastore : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override
    {
        MAKE_TEST_DATABASE_OR_SKIP(db, GetParam());
        run = runOn(*db);
        // Collecting the messages also empties the list, so boxes left by an earlier test cannot
        // be counted in this one.
        takeMessages();
    }

    // A person whose texts hold what breaks carelessly built SQL: single quotes, a semicolon, a
    // comment dash, a tab and double quotes. The test date is a leap day, 29 February 2024, which
    // only correct date handling brings back. ID is left alone, since the insert fills it in.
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

    // Reads the stored person back into the run with a cleared person copy.
    TestPersonRecord readBack(int id)
    {
        // Without the cleared record, a column the read skipped would still hold the value the
        // test stored and pass for a good one.
        run.person = TestPersonRecord();
        run.personId = id;
        // EXPECT and not ASSERT, because an ASSERT can only stand in a function that returns void.
        // After a failed read the caller goes on with whatever the record then holds.
        EXPECT_EQ(readPersonRow(run).value, 1);
        return run.person;
    }

    // A failure the routine returned, as the calling window shows it (owner: none).
    static void show(const DbResult& result) { showDbFailure(nullptr, result); }

    // Declared before the run, so the run is destroyed first and the database after it.
    std::unique_ptr<TestDatabase> db;
    TestRunState run;
};

// Each name goes through the insert as NAME and then through the update as OTHER, so both ways of
// writing are tried with the same texts. The second name is 49 letters of two UTF-8 bytes each, 98
// bytes in all: the longest text that is read back whole, which shows that the limit counts
// characters and not bytes.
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
        run.person = samplePerson(name);
        ASSERT_EQ(DoInsertPD(run).value, 1) << name.toStdString();
        // The insert leaves the new ID in run.person, and it has to be saved here because
        // readBack() replaces that record.
        const int id = run.person.ID;
        const TestPersonRecord back = readBack(id);
        EXPECT_EQ(back.ID, id);
        EXPECT_EQ(back.NAME, name);
        EXPECT_EQ(back.SZID, samplePerson(name).SZID);
        EXPECT_EQ(back.TESTLEADER, samplePerson(name).TESTLEADER);
        EXPECT_EQ(back.OTHER, samplePerson(name).OTHER);
        // The remarks too, read through the same columns.
        const TestPersonRecord before = run.person;
        // run.person is the record readBack() just fetched, so it differs from `before` in OTHER
        // alone. `back` is a copy from before this update; the checks on it further down still
        // concern the first insert.
        run.person.OTHER = name;
        ASSERT_EQ(updatePerson(run, before).value, 1);
        EXPECT_EQ(readBack(id).OTHER, name);
        EXPECT_EQ(back.SEX, 2);
        EXPECT_EQ(back.AGE, 47);
        EXPECT_EQ(back.inpatientStatus, 3);
        EXPECT_EQ(back.EXTRA2, 1);
        EXPECT_EQ(back.testDay, 29);
        EXPECT_EQ(back.testMonth, 2);
        EXPECT_EQ(back.testYear, 2024);
    }
    // One row for each of the six names: the updates added none, and the name that holds a DROP
    // TABLE was stored as plain text.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "6");
    EXPECT_TRUE(takeMessages().isEmpty());
}

// The row is written with plain SQL, past the insert routine, with texts longer than the reader
// takes: 60 and 50 characters both come back as 49. The letter ø takes two bytes in UTF-8, so a
// cut made by bytes would give a shorter name or half a letter. The NULL remark reads as an empty
// text, not as an error.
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
    // The record is filled first so that the test can see the failed read leave it alone. A caller
    // may therefore keep showing the old particulars after a failure.
    run.person = samplePerson(QStringLiteral("Uændret"));
    run.personId = 12345;
    const DbResult read = readPersonRow(run);
    EXPECT_EQ(read.value, 0);
    EXPECT_TRUE(read.hasMessage);
    EXPECT_EQ(run.person.NAME, QStringLiteral("Uændret"));
    EXPECT_TRUE(takeMessages().isEmpty()) << "the record access shows nothing itself";
    show(read);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("KESTRIN"));
    EXPECT_FALSE(boxes[0].text.isEmpty());
}

// The same missing row is read in both modes: as expected it gives 9 without a message, as an
// error it gives 0 with one. In both cases the old answers are cleared, so those of one person can
// never be taken for another's.
TEST_P(Datastore, AnswerReadModes)
{
    run.personId = 77;
    // Values that differ from the cleared state, so that the checks after the read prove a reset
    // and not merely untouched fields.
    run.answers = "junk";
    run.highestItem = 5;
    run.storedMode = 9;
    EXPECT_EQ(readAnswerRow(run, MissingRowExpected).value, 9);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(run.answers.isEmpty());
    EXPECT_EQ(run.highestItem, 0);
    EXPECT_EQ(run.storedMode, 0);

    // Filled again, since the first read emptied it; otherwise the check that the second mode
    // clears it too would prove nothing.
    run.answers = "junk";
    const DbResult missing = readAnswerRow(run, MissingRowIsError);
    EXPECT_EQ(missing.value, 0);
    EXPECT_TRUE(missing.hasMessage);
    show(missing);
    EXPECT_EQ(takeMessages().size(), 1);
    EXPECT_TRUE(run.answers.isEmpty());

    // A row that exists but has NULL answers counts as found: the result is 1, the answers are
    // empty and the other columns are still read, here 12 as the highest item.
    ASSERT_TRUE(db->exec("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, QUESTIONNUMBER, MODE) "
                         "VALUES (77, NULL, 12, 0)"));
    EXPECT_EQ(readAnswerRow(run, MissingRowIsError).value, 1);
    EXPECT_TRUE(run.answers.isEmpty());
    EXPECT_EQ(run.highestItem, 12);
    EXPECT_EQ(run.storedMode, 0);
}

// One store call writes the person, the answers and the response times, and all are read back.
// Only two items are answered, the first and item 175.
TEST_P(Datastore, CompletedRunStoresPersonAndAnswersTogether)
{
    run.person = samplePerson(QStringLiteral("Fuldført"));
    run.answers = freshAnswers();
    run.answers[1] = '1';
    run.answers[175] = '2';
    run.highestItem = 175;
    run.storedMode = 9;
    // The times of items 1 and 175, the answer of 175 changed 10,000 times.
    run.responseClock.shown(1, 0);
    // Shown at 0 and answered at 700 gives 700 milliseconds and no change.
    run.responseClock.answered(1, 700, false);
    run.responseClock.shown(175, 1000);
    run.responseClock.answered(175, 1001, false);
    // The last change comes at 1000 + 2 * 10000 = 21000, and the item was shown at 1000, so 20000
    // milliseconds are stored. The time runs to the last answer; up to the first one it would be
    // 1.
    for (int change = 1; change <= 10000; ++change)
        run.responseClock.answered(175, 1000 + 2 * change, true);
    // Holds the current date at one far from the person's own test date in 2024, so the checks on
    // TESTDATE show that it is taken from the day of the store. It must stay in scope until the
    // store has run.
    const FixedToday today(QDate(2031, 12, 31));
    ASSERT_EQ(storeCompletedRun(run).value, 1);
    const int id = run.person.ID;
    EXPECT_GT(id, 0);
    // Joins both columns into one text, because scalar() gives back a single value: "700 0" is 700
    // milliseconds and 0 changes.
    const auto timeOf = [&](int item) {
        return db->scalar(QStringLiteral("SELECT MILLISECONDS || ' ' || CHANGES FROM RESPONSETIMES "
                                         "WHERE PERSONALDATA_ID = %1 AND TESTNUMBER = 1 AND "
                                         "ITEM = %2")
                              .arg(id)
                              .arg(item));
    };
    EXPECT_EQ(timeOf(1), u"700 0");
    EXPECT_EQ(timeOf(175), u"20000 10000");
    // One row for each answered item, not one for each change or each item of the test.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM RESPONSETIMES"), u"2");

    // The answers are emptied and personId is set to the new ID, as readAnswerRow() looks the row
    // up by personId while the store put the ID in run.person.
    run.answers.clear();
    run.personId = id;
    ASSERT_EQ(readAnswerRow(run, MissingRowIsError).value, 1);
    EXPECT_EQ(run.answers.size(), kAnswerLength);
    EXPECT_EQ(run.answers[1], '1');
    EXPECT_EQ(run.answers[175], '2');
    EXPECT_EQ(run.highestItem, 175);
    EXPECT_EQ(run.storedMode, 9);
    EXPECT_EQ(run.kept_TESTDATE[0], 31);
    EXPECT_EQ(run.kept_TESTDATE[1], 12);
    EXPECT_EQ(run.kept_TESTDATE[2], 2031);
    // The first ten characters are the date; whatever time of day an engine's column adds after it
    // is left out of the comparison.
    EXPECT_EQ(
        db->scalar(
              QStringLiteral("SELECT TESTDATE FROM PASECDATA WHERE PERSONALDATA_ID = %1").arg(id))
            .left(10),
        QStringLiteral("2031-12-31"));
}

// With the answer table gone the person could still be stored but the answers cannot. Both belong
// to one transaction, so the person must be rolled back with them; a person without answers would
// look like a test that was never taken.
TEST_P(Datastore, FailedAnswerInsertLeavesNoPersonBehind)
{
    ASSERT_TRUE(db->exec("DROP TABLE PASECDATA"));
    run.person = samplePerson(QStringLiteral("Mistet"));
    run.answers = freshAnswers();
    run.storedMode = 9;
    const DbResult stored = storeCompletedRun(run);
    EXPECT_EQ(stored.value, 0);
    EXPECT_TRUE(takeMessages().isEmpty()) << "the record access shows nothing itself";
    show(stored);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
    // The connection is back in automatic commit: the next statement stands on its own.
    run.person = samplePerson(QStringLiteral("Næste"));
    EXPECT_EQ(DoInsertPD(run).value, 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "1");
}

// 40001 does not fit a signed 16-bit integer, which ends at 32767, so an ID bound or read as a
// short would come back wrong.
TEST_P(Datastore, IdsAboveSmallIntegerRangeAndNeverReused)
{
    ASSERT_TRUE(db->exec("UPDATE PERSONIDCOUNTER SET LASTID = 40000"));
    run.person = samplePerson(QStringLiteral("Stor"));
    ASSERT_EQ(DoInsertPD(run).value, 1);
    EXPECT_EQ(run.person.ID, 40001);
    EXPECT_EQ(readBack(40001).NAME, QStringLiteral("Stor"));
    // With the persons deleted, an ID worked out from the highest one left would start over. The
    // counter goes on to 40002, so an old ID never comes to mean a new person.
    ASSERT_TRUE(db->exec("DELETE FROM PERSONALDATA"));
    EXPECT_EQ(allocatePersonId(run).value, 40002);
}

// Without the counter, allocatePersonId() gives -1, while the insert that depends on it gives 0
// and sets noPersonId. That flag makes the caller show a second box after the driver's text.
TEST_P(Datastore, MissingCounterGivesMinusOneAndNoPersonRow)
{
    ASSERT_TRUE(db->exec("DROP TABLE PERSONIDCOUNTER"));
    const DbResult id = allocatePersonId(run);
    EXPECT_EQ(id.value, -1);
    show(id);
    EXPECT_EQ(takeMessages().size(), 1);
    run.person = samplePerson(QStringLiteral("Uden ID"));
    const DbResult inserted = DoInsertPD(run);
    EXPECT_EQ(inserted.value, 0);
    EXPECT_TRUE(inserted.noPersonId);
    EXPECT_TRUE(takeMessages().isEmpty()) << "the record access shows nothing itself";
    show(inserted);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 2); // the driver's text, then that the person cannot be stored
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("kan ikke gemmes")));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
}

// Two threads, each on a connection of its own, draw 60 IDs at the same time. If reading and
// raising the counter were two separate steps, both could read the same number, and the set would
// end up with fewer than 120 members.
TEST_P(Datastore, TwoWorkstationsNeverReceiveTheSameId)
{
    constexpr int kPerStation = 60;
    std::vector<int> ids[2];
    std::thread stations[2];
    bool connected[2] = {false, false};
    for (int s = 0; s < 2; ++s) {
        // Each thread writes only to its own elements of ids and connected, so no lock is needed.
        // The results are checked in the main thread after the join.
        stations[s] = std::thread([&, s] {
            SQLHENV env;
            SQLHDBC dbc;
            connected[s] = db->connectAnother(&env, &dbc);
            if (!connected[s])
                return;
            for (int i = 0; i < kPerStation; ++i)
                ids[s].push_back(allocatePersonId(DbConnection{env, dbc}).value);
            // ODBC wants this order: disconnect, then free the connection, then the environment it
            // was made in.
            SQLDisconnect(dbc);
            SQLFreeConnect(dbc);
            SQLFreeEnv(env);
        });
    }
    // Joined before the ASSERT below, which returns on failure: destroying a thread that is still
    // joinable ends the whole program.
    for (auto& t : stations)
        t.join();
    ASSERT_TRUE(connected[0] && connected[1]);
    std::set<int> all;
    for (const auto& v : ids)
        for (int id : v) {
            EXPECT_NE(id, -1);
            all.insert(id);
        }
    // 2 * 60 = 120 different IDs, the highest of them 120: none was given twice and none was
    // skipped from 1 on.
    EXPECT_EQ(all.size(), size_t(2 * kPerStation));
    EXPECT_EQ(*all.rbegin(), 2 * kPerStation);
}

// A second person is stored so that an update reaching too far would be seen. The new name holds a
// quote and a comment dash, which would cut off the WHERE clause if the text were pasted into the
// statement.
TEST_P(Datastore, PersonUpdateChangesOnlyThatRow)
{
    run.person = samplePerson(QStringLiteral("Første"));
    ASSERT_EQ(DoInsertPD(run).value, 1);
    const int first = run.person.ID;
    run.person = samplePerson(QStringLiteral("Anden"));
    ASSERT_EQ(DoInsertPD(run).value, 1);

    run.person = readBack(first);
    // The record as it was before the edit; updatePerson() takes it beside the changed one in the
    // run.
    const TestPersonRecord before = run.person;
    run.person.NAME = QStringLiteral("Rettet; '--");
    run.person.AGE = 99;
    run.person.testDay = 1;
    run.person.testMonth = 12;
    run.person.testYear = 2026;
    ASSERT_EQ(updatePerson(run, before).value, 1);
    const TestPersonRecord back = readBack(first);
    EXPECT_EQ(back.NAME, QStringLiteral("Rettet; '--"));
    EXPECT_EQ(back.AGE, 99);
    EXPECT_EQ(back.testMonth, 12);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA WHERE NAME = 'Anden'"), "1");
}

// The codes are 1 for a login let in, 8 for a known name that is refused and 9 for an unknown
// name. The doubled quote in o''hara belongs to the SQL literal; the stored name has one. A stored
// NULL password lets nobody in, and a name written as an SQL condition is just an unknown name.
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
        // Whether the stored password is still in plain text, so that the caller should replace it
        // with a hash: true for o'hara, false for anna.
        bool upgrade;
    } cases[] = {
        {"anna", "hemmelig", 1, false}, {"anna", "Hemmelig", 8, false},
        {"o'hara", "Plain9", 1, true},  {"o'hara", "plain9", 8, false},
        {"o'hara", "Plain", 8, false},  {"tom", "", 8, false},
        {"tom", "x", 8, false},         {"nul", "x", 8, false},
        {"ingen", "x", 9, false},       {"anna' OR '1'='1", "x", 9, false},
    };
    for (const Case& c : cases) {
        // Starts as true, so the false expected for anna must have been written by readLogin().
        bool upgrade = true;
        const DbResult read =
            readLogin(run, QString::fromUtf8(c.user), QString::fromUtf8(c.password), &upgrade);
        EXPECT_EQ(read.value, c.result) << c.user << " / " << c.password;
        if (c.result == 1) {
            EXPECT_EQ(upgrade, c.upgrade) << c.user;
        }
        // A refusal is an answer and not a database failure, so it carries no message.
        EXPECT_FALSE(read.hasMessage) << c.user;
    }
    EXPECT_TRUE(takeMessages().isEmpty());

    ASSERT_EQ(updatePassword(run, QStringLiteral("o'hara"), QStringLiteral("nytæøå")).value, 1);
    // The plain password has been replaced by an Argon2id hash. The old password is then refused
    // and the new one, with letters outside ASCII, is let in.
    EXPECT_TRUE(
        db->scalar("SELECT PASSWORD FROM SEC WHERE USERID = 'o''hara'").startsWith("$argon2id$"));
    EXPECT_EQ(readLogin(run, QStringLiteral("o'hara"), QStringLiteral("Plain9")).value, 8);
    EXPECT_EQ(readLogin(run, QStringLiteral("o'hara"), QStringLiteral("nytæøå")).value, 1);

    // An account removed meanwhile: the change is reported, not claimed.
    const DbResult gone = updatePassword(run, QStringLiteral("væk"), QStringLiteral("nyt123"));
    // An UPDATE that matches no row is no error in SQL, so the routine has to find out for itself
    // that nothing was changed.
    EXPECT_EQ(gone.value, 0);
    EXPECT_TRUE(gone.hasMessage);
    show(gone);
    EXPECT_EQ(takeMessages().size(), 1);
}

TEST_P(Datastore, MissingLoginTableIsReportedWithTheDriversText)
{
    ASSERT_TRUE(db->exec("DROP TABLE SEC"));
    const DbResult read = readLogin(run, QStringLiteral("anna"), QStringLiteral("x"));
    // 0 keeps a failed read apart from the refusals 8 and 9; a missing table must not look like a
    // wrong password.
    EXPECT_EQ(read.value, 0);
    // Compared without regard to case, because PostgreSQL folds unquoted names to lower case and
    // may name the table as "sec".
    EXPECT_TRUE(read.message.contains(QStringLiteral("SEC"), Qt::CaseInsensitive))
        << read.message.toStdString();
    EXPECT_TRUE(takeMessages().isEmpty()) << "the record access shows nothing itself";
    show(read);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("SEC"), Qt::CaseInsensitive))
        << boxes[0].text.toStdString();
}

// Runs every Datastore test once on SQLite and once on PostgreSQL, with the engine in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, Datastore, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineParamName);

TEST(DatastoreErrorBox, FallbackTextWhenTheDriverHasNone)
{
    takeMessages();
    // A failure without any text still gets a box, and the result's value is handed back unchanged
    // so that a caller can show and return in one step.
    EXPECT_EQ(showDbFailure(nullptr, DbResult{0, true, QString()}), 0);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Error i databasanrop."));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("KESTRIN"));
}

// What the calling window shows for a returned result: nothing without a failure, the
// driver's text, then the refused person; each box owned by the window given.
TEST(DatastoreErrorBox, TheCallerShowsTheResultInItsOwnWindow)
{
    QWidget window;
    window.setObjectName(QStringLiteral("kalder"));
    DbResult noId = DbResult{0, true, QStringLiteral("tæller mangler")};
    // Set apart from the braces, which leave the flag at its default in the other cases; it alone
    // adds the second box.
    noId.noPersonId = true;
    const struct {
        DbResult result;
        QStringList texts;
    } cases[] = {
        {DbResult{9}, {}},
        {DbResult{0, true, QStringLiteral("driverens tekst")}, {QStringLiteral("driverens tekst")}},
        {noId, {QStringLiteral("tæller mangler"), qStr(StrCannotStorePerson)}},
    };
    takeMessages();
    for (const auto& c : cases) {
        // The value comes back whether or not anything was shown: 9 carries no failure and gives
        // no box, yet is still returned.
        EXPECT_EQ(showDbFailure(&window, c.result), c.result.value);
        QStringList texts;
        for (const auto& box : takeMessages()) {
            texts << box.text;
            EXPECT_EQ(box.owner, QStringLiteral("kalder"));
        }
        EXPECT_EQ(texts, c.texts);
    }
}

// The server ends the connection in the middle of a transaction whose statements went
// through: the commit is reported failed, never done, and nothing of the transaction stands.
TEST(DatastoreConnection, ACommitOverABrokenConnectionFails)
{
    // Only a client-server engine has a server process to end, so there is no SQLite counterpart
    // and the test is skipped without a server.
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    std::unique_ptr<TestDatabase> db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE HALV (X INTEGER)")));
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    ASSERT_TRUE(db->connectAnother(&env, &dbc));
    // Asked for while automatic commit is still on, so that the query is no part of the
    // transaction under test.
    const int pid = serverProcessOf(dbc);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(db::succeeded(db::setAutoCommit(dbc, false)));
    {
        // The block makes the statement go away before the commit, though after its server process
        // has ended, so dropping it on a dead connection is tried as well.
        db::Statement insert(dbc);
        ASSERT_TRUE(db::succeeded(db::prepare(insert, "INSERT INTO HALV (X) VALUES (1)")));
        ASSERT_TRUE(db::succeeded(db::execute(insert)));
        // The insert has already succeeded when the process ends, so the commit is the first call
        // that can report the loss.
        ASSERT_TRUE(endServerProcess(*db, pid));
    } // the statement is dropped on the broken connection
    EXPECT_FALSE(db::succeeded(db::commit(env, dbc)));
    // Counted through the test database and not the broken connection. The server discards an
    // uncommitted transaction when its process ends, so the row is gone.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM HALV")), u"0");
    db::closeConnection(&env, &dbc);
}

// A completed run on the screen of one answer, whose store marks its answer row with MODE 9.
static TestRunState completedRunOn(const TestDatabase& db, const QString& name)
{
    TestRunState run = runOn(db);
    run.person.NAME = name;
    run.person.SEX = 1;
    run.person.testDay = 1;
    run.person.testMonth = 6;
    run.person.testYear = 2025;
    run.answers = freshAnswers();
    run.answers[1] = kAnswerTrue;
    run.highestItem = kItemCount;
    run.storedMode = 9;
    return run;
}

// The server stops under a run that is to be stored: the store says in Danish that the
// connection is broken before the driver's words, and the same run stores once the server is
// back.
TEST(DatastoreConnection, AStoreWhileTheServerIsAwaySaysSoAndStoresOnceItIsBack)
{
    // Declared before the database, so that the database is destroyed while this server still
    // exists.
    OwnPostgresServer server;
    ASSERT_TRUE(server.running());
    std::unique_ptr<TestDatabase> db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    // Set up while the server is running: the store then meets a connection that was good and has
    // since been lost.
    TestRunState run = completedRunOn(*db, QStringLiteral("Afbrudt"));
    ASSERT_TRUE(server.halt());
    const DbResult refused = storeCompletedRun(run);
    EXPECT_EQ(refused.value, 0);
    EXPECT_TRUE(refused.message.startsWith(qStr(StrConnectionBroken) + QStringLiteral("\n\n")))
        << refused.message.toStdString();
    // The 2 stands for the two line breaks after the Danish text; a longer message proves that
    // something follows them.
    EXPECT_GT(refused.message.size(), qStr(StrConnectionBroken).size() + 2)
        << "the driver's words follow";
    ASSERT_TRUE(server.resume());
    // The test does not reconnect the run or fill it in again. The store itself has to get a
    // working connection, and the refused attempt must have left the run fit to be stored.
    const DbResult stored = storeCompletedRun(run);
    ASSERT_EQ(stored.value, 1) << stored.message.toStdString();
    // Exactly one row: the refused attempt left nothing that the second one doubled.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE MODE = 9")), u"1");
}

// The server ends the run's connection and, when the run is to be stored, has no room for
// another: the store is refused with the words that the server is full before the server's
// own, and the same run stores once there is room.
TEST(DatastoreConnection, AStoreOnAFullServerSaysSoAndStoresOnceThereIsRoom)
{
    OwnPostgresServer server(4);
    ASSERT_TRUE(server.running());
    std::unique_ptr<TestDatabase> db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    TestRunState run = completedRunOn(*db, QStringLiteral("Venter"));
    // The run's connection is dead before the store begins, so the store needs a new one and runs
    // into the full server.
    ASSERT_TRUE(endServerProcess(*db, serverProcessOf(run.dbc)));
    {
        // Holds the places on the server for as long as the block lasts; leaving it makes room for
        // the second store.
        FilledServer others(*db);
        ASSERT_TRUE(others.full());
        const DbResult refused = storeCompletedRun(run);
        EXPECT_EQ(refused.value, 0);
        EXPECT_TRUE(refused.message.startsWith(qStr(StrServerFull)))
            << refused.message.toStdString();
        // The server's own words, looked for anywhere in the message because the Danish text comes
        // first.
        EXPECT_TRUE(refused.message.contains(QStringLiteral("too many clients")))
            << refused.message.toStdString();
    }
    const DbResult stored = storeCompletedRun(run);
    ASSERT_EQ(stored.value, 1) << stored.message.toStdString();
    // One person and one answer row, so neither half of the refused store was kept.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"1");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE MODE = 9")), u"1");
}
