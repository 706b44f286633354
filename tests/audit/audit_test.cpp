// The audit trail, the test leaders' accounts and the upgrade of an earlier installation,
// through ODBC on a real SQLite file and on the test PostgreSQL server.
#include "accounts.h"
#include "audit.h"
#include "connectionstring.h"
#include "dbconnect.h"
#include "passwordhash.h"
#include "responsetimes.h"
#include "schemaupgrade.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Fixture for the tests that run once per database engine. GoogleTest builds a new fixture object
// for each test and engine, and SetUp fills db anew, so no test sees rows left by another and
// sequence numbers can be written as plain constants.
class AuditTest : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override { MAKE_TEST_DATABASE_OR_SKIP(db, GetParam()); }

    // Appends through the fixture's own connection, so a transaction opened there also covers this
    // row. A person of 0 is stored as no person at all, and the origin is fixed to ws-1 and
    // klinik, which tests compare against.
    db::AuditResult append(db::AuditAction action, int person = 0, const QString& detail = {},
                           const QString& leader = QStringLiteral("lis"))
    {
        return db::appendAudit(db->env(), db->dbc(),
                               {leader, action, person, detail, {"ws-1", "klinik"}});
    }
    // Six rows of a working day.
    void writeDay()
    {
        // The order matters to the tampering cases, which address rows by number: row 3 is
        // ResultOpened and row 4 PersonEdited, both with person 12 and detail 'trin'. Setting the
        // detail to 'intet' or the person to 13 is therefore a real change.
        const db::AuditAction actions[] = {
            db::AuditAction::Login,         db::AuditAction::RunStored,
            db::AuditAction::ResultOpened,  db::AuditAction::PersonEdited,
            db::AuditAction::ReportPrinted, db::AuditAction::Logout};
        int person = 0;
        for (db::AuditAction a : actions)
            ASSERT_TRUE(append(a,
                               a == db::AuditAction::Login || a == db::AuditAction::Logout
                                   ? 0
                                   : (person = 12),
                               QStringLiteral("trin"))
                            .ok);
        (void)person;
    }
    // Collects the rows the filter lets through, in the order readAudit hands them over; the
    // default filter reads the whole trail. A failed read is reported with EXPECT, so the caller
    // still gets whatever had arrived.
    std::vector<db::AuditRow> rows(const db::AuditFilter& filter = {})
    {
        std::vector<db::AuditRow> out;
        const db::AuditResult r = db::readAudit(
            db->env(), db->dbc(), filter, [&](const db::AuditRow& row) { out.push_back(row); });
        EXPECT_TRUE(r.ok) << r.diagnostic.message.toStdString();
        return out;
    }

    // Shares its name with the namespace. Lookup of a name before :: ignores variables, so
    // db::appendAudit still means the namespace while db->dbc() means this member.
    std::unique_ptr<TestDatabase> db;
};

TEST_P(AuditTest, RowsAreWrittenWithTheirOriginAndChainedByHash)
{
    // A detail with what a file name or a field list may hold, and one too long to keep.
    const QString detail = QStringLiteral("afsnit 1,2; fil /tmp/Ø'x\t\"y\"\nz");
    // The apostrophe in the leader would end an SQL literal early if the value were pasted into
    // the statement unescaped.
    ASSERT_TRUE(append(db::AuditAction::Login, 0, {}, QStringLiteral("o'hara")).ok);
    // Person 40000 lies above 32767, so it would not survive a signed 16-bit column or binding.
    const db::AuditResult second = append(db::AuditAction::ReportPrinted, 40000, detail);
    ASSERT_TRUE(second.ok) << second.diagnostic.message.toStdString();
    EXPECT_EQ(second.seq, 2);
    // Checks that an overlong detail is shortened instead of refused. The letter æ takes two bytes
    // in UTF-8, so a limit counted in bytes would keep only half of the characters expected below.
    // The closing NUL lies beyond the cut and must not be stored either.
    ASSERT_TRUE(append(db::AuditAction::Export, 0, QString(3000, u'æ') + QChar(u'\0')).ok);

    const std::vector<db::AuditRow> all = rows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].leader, "o'hara");
    EXPECT_FALSE(all[0].hasPerson);
    // The first row has no predecessor, so its link is the fixed genesis value; the verifier can
    // thereby tell a missing first row from a true start.
    EXPECT_EQ(all[0].prevHash, db::auditGenesisHash());
    EXPECT_EQ(all[1].workstation, "ws-1");
    EXPECT_EQ(all[1].osAccount, "klinik");
    EXPECT_EQ(all[1].action, "REPORT_PRINTED");
    EXPECT_EQ(all[1].personId, 40000);
    EXPECT_EQ(QString::fromUtf8(all[1].detail), detail);
    EXPECT_EQ(QString::fromUtf8(all[2].detail), QString(db::kAuditDetailChars, u'æ'));
    // The text ends in Z, which makes Qt read it as UTC. A local time stored by mistake would be
    // off by the zone's offset and fail the 60-second bound wherever that offset is not zero.
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1(all[1].time), Qt::ISODateWithMs);
    EXPECT_TRUE(all[1].time.endsWith('Z')) << all[1].time.toStdString();
    EXPECT_LT(std::abs(time.secsTo(QDateTime::currentDateTimeUtc())), 60);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].seq, int(i) + 1);
        // The hash is computed again from the values as read back. If the database or the driver
        // altered a field on the way, such as the tab, the newline or the Ø in the detail, the two
        // hashes would differ.
        EXPECT_EQ(db::auditRowHash(all[i]), all[i].hash);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                        .match(QString::fromLatin1(all[i].hash))
                        .hasMatch());
        if (i > 0) {
            EXPECT_EQ(all[i].prevHash, all[i - 1].hash);
        }
    }
    // The verifier must come to the same result by its own walk, and its lastSeq and lastHash must
    // name the end of the chain just read.
    const db::AuditVerdict v = db::verifyAudit(db->env(), db->dbc());
    EXPECT_TRUE(v.read.ok);
    EXPECT_EQ(v.broken, db::AuditBreak::None);
    EXPECT_EQ(v.rows, 3);
    EXPECT_EQ(v.lastSeq, 3);
    EXPECT_EQ(v.lastHash, all[2].hash);
}

TEST_P(AuditTest, FiltersSelectByPersonLeaderAndUtcDay)
{
    // The three rows are: 1 for person 7 by lis, 2 for person 8 by bo, 3 for person 7 by bo. No
    // single condition selects row 3 alone, so the combined case shows that conditions are joined
    // with and.
    ASSERT_TRUE(append(db::AuditAction::ResultOpened, 7).ok);
    ASSERT_TRUE(append(db::AuditAction::ResultOpened, 8, {}, QStringLiteral("bo")).ok);
    ASSERT_TRUE(append(db::AuditAction::PersonRemoved, 7, {}, QStringLiteral("bo")).ok);
    // A row of another day, as a clock of the past wrote it.
    ASSERT_TRUE(db->exec("UPDATE AUDITLOG SET TIME = '2026-02-28T23:59:59.999Z' WHERE SEQ = 1"));
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // The filter holds person, first day, last day and leader, in that order; 0, a null date and
    // an empty string leave a condition out. Both days are inclusive: row 1, moved to the last
    // millisecond of 28 February, is still found with that day as the end, and is left out when
    // the range starts on 1 March.
    const struct {
        const char* what;
        db::AuditFilter filter;
        std::vector<int> seqs;
    } cases[] = {
        {"person", {7, {}, {}, {}}, {1, 3}},
        {"leader", {0, {}, {}, QStringLiteral("bo")}, {2, 3}},
        {"person and leader", {7, {}, {}, QStringLiteral("bo")}, {3}},
        {"until the day of the old row", {0, {}, QDate(2026, 2, 28), {}}, {1}},
        {"since the next day", {0, QDate(2026, 3, 1), {}, {}}, {2, 3}},
        {"today alone", {0, today, today, {}}, {2, 3}},
        {"nobody", {0, {}, {}, QStringLiteral("ingen")}, {}},
    };
    // Comparing the whole list of numbers catches missing rows, surplus rows and a wrong order
    // alike. The last case expects an empty list from a read that still succeeds.
    for (const auto& c : cases) {
        std::vector<int> seqs;
        for (const db::AuditRow& r : rows(c.filter))
            seqs.push_back(r.seq);
        EXPECT_EQ(seqs, c.seqs) << c.what;
    }
}

// Each way of changing the table by hand is found at the row where it was done and named.
TEST_P(AuditTest, TamperingIsFoundAndNamed)
{
    // A well-formed row whose hashes cannot fit the chain. QString::arg fills the lowest marker
    // left, so arg(7) sets the sequence number and arg("ab", "cd") then sets PREVHASH and HASH.
    const char* garbage = "INSERT INTO AUDITLOG (SEQ, TIME, WORKSTATION, OSUSER, USERID, ACTION, "
                          "PERSON_ID, DETAIL, PREVHASH, HASH) VALUES (%1, "
                          "'2026-03-01T10:00:00.000Z', 'ws-1', 'klinik', 'lis', 'RESULT_OPENED', "
                          "12, '', '%2', '%3')";
    // An edit or insertion is reported at the row itself, with 0 for both ends of the gap. A
    // deletion is reported at the first row left after the gap: with rows 2 and 3 gone, brokenSeq
    // is 4 and the missing range runs from 2 to 3. In the middle insertion, rows 4 to 6 move to
    // 104 to 106 first, which frees number 4 for the foreign row.
    const struct {
        const char* what;
        QStringList statements;
        bool appendAfter; // a row written by the system after the change
        db::AuditBreak broken;
        int seq, missingFrom, missingTo;
    } cases[] = {
        {"detail edited",
         {"UPDATE AUDITLOG SET DETAIL = 'intet' WHERE SEQ = 3"},
         false,
         db::AuditBreak::Edited,
         3,
         0,
         0},
        {"person edited",
         {"UPDATE AUDITLOG SET PERSON_ID = 13 WHERE SEQ = 4"},
         true,
         db::AuditBreak::Edited,
         4,
         0,
         0},
        {"time edited",
         {"UPDATE AUDITLOG SET TIME = '2025-01-01T00:00:00.000Z' WHERE SEQ = 1"},
         false,
         db::AuditBreak::Edited,
         1,
         0,
         0},
        {"one row deleted",
         {"DELETE FROM AUDITLOG WHERE SEQ = 3"},
         false,
         db::AuditBreak::Deleted,
         4,
         3,
         3},
        {"two rows deleted",
         {"DELETE FROM AUDITLOG WHERE SEQ IN (2, 3)"},
         true,
         db::AuditBreak::Deleted,
         4,
         2,
         3},
        {"first row deleted",
         {"DELETE FROM AUDITLOG WHERE SEQ = 1"},
         false,
         db::AuditBreak::Deleted,
         2,
         1,
         1},
        {"inserted at the end",
         {QString::fromLatin1(garbage).arg(7).arg("ab", "cd")},
         false,
         db::AuditBreak::Inserted,
         7,
         0,
         0},
        {"inserted, then the system wrote on",
         {QString::fromLatin1(garbage).arg(7).arg("ab", "cd")},
         true,
         db::AuditBreak::Inserted,
         7,
         0,
         0},
        {"inserted in the middle",
         {"UPDATE AUDITLOG SET SEQ = SEQ + 100 WHERE SEQ >= 4",
          QString::fromLatin1(garbage).arg(4).arg("ab", "cd")},
         false,
         db::AuditBreak::Inserted,
         4,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the table empty, numbering starts again at 1 from the genesis hash, which lets each
        // case name its rows by fixed numbers.
        ASSERT_TRUE(db->exec("DELETE FROM AUDITLOG"));
        writeDay();
        // The chain must be whole before the change, or the verdict below could stem from
        // something other than the case's own statements.
        ASSERT_EQ(db::verifyAudit(db->env(), db->dbc()).broken, db::AuditBreak::None);
        for (const QString& sql : c.statements) {
            QString error;
            ASSERT_TRUE(db->exec(sql, &error)) << error.toStdString();
        }
        // The system's append must succeed on top of a damaged trail, and the good row after the
        // damage must neither hide it nor move the place reported.
        if (c.appendAfter) {
            ASSERT_TRUE(append(db::AuditAction::Logout).ok);
        }
        const db::AuditVerdict v = db::verifyAudit(db->env(), db->dbc());
        EXPECT_TRUE(v.read.ok);
        EXPECT_EQ(int(v.broken), int(c.broken));
        EXPECT_EQ(v.brokenSeq, c.seq);
        EXPECT_EQ(v.missingFrom, c.missingFrom);
        EXPECT_EQ(v.missingTo, c.missingTo);
    }
}

// Inside the caller's transaction the row stands or falls with the action.
TEST_P(AuditTest, TheRowIsPartOfTheCallersTransaction)
{
    // The rollback round has to come first: it leaves both tables empty, so the commit round can
    // expect exactly one row and insert person 5 without a clash.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        ASSERT_TRUE(db::succeeded(db::setAutoCommit(db->dbc(), false)));
        {
            db::Statement stmt(db->dbc());
            ASSERT_TRUE(db::succeeded(
                db::execDirect(stmt, "INSERT INTO PERSONALDATA (ID, NAME) VALUES (5, 'Bo')")));
        }
        const db::AuditResult r = append(db::AuditAction::RunStored, 5, QStringLiteral("papir"));
        ASSERT_TRUE(r.ok) << r.diagnostic.message.toStdString();
        // If the append committed, or switched autocommit back on, the person would be stored
        // before the caller had decided, and the rollback round would count 1 instead of 0.
        SQLULEN autoCommit = 0;
        SQLGetConnectAttr(db->dbc(), SQL_ATTR_AUTOCOMMIT, &autoCommit, SQL_IS_UINTEGER, nullptr);
        EXPECT_EQ(autoCommit, SQLULEN(SQL_AUTOCOMMIT_OFF)) << "the caller's transaction stays open";
        if (commit)
            db::commit(db->env(), db->dbc());
        else
            db::rollback(db->env(), db->dbc());
        // The transaction must have ended by now, because in ODBC turning autocommit on commits
        // whatever is still open.
        db::setAutoCommit(db->dbc(), true);
        const QString expected = commit ? QStringLiteral("1") : QStringLiteral("0");
        // Both counts must agree: 0 and 0 after the rollback, 1 and 1 after the commit. An action
        // without its audit row, or a row without its action, breaks the pair.
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), expected);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM AUDITLOG"), expected);
    }
    EXPECT_EQ(db::verifyAudit(db->env(), db->dbc()).broken, db::AuditBreak::None);
}

// Another workstation holds the write lock longer than the driver waits: the append fails
// with the driver's message, writes nothing, and leaves the connection as it found it.
TEST(AuditFailure, ALockedDatabaseFailsTheAppendCleanly)
{
    // Runs on SQLite alone, where a writer locks the whole database file, so a lock held elsewhere
    // blocks this append whatever table it was taken for.
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    QString impatient = db->connectionString();
    // Cuts the driver's wait from 10 seconds to 200 milliseconds, so the append gives up while the
    // lock is still held and the test stays quick.
    impatient.replace(QStringLiteral("Timeout=10000"), QStringLiteral("Timeout=200"));
    // The replacement does nothing if the connection string no longer contains that exact text;
    // this stops the test there, before it waits out the long timeout.
    ASSERT_NE(impatient, db->connectionString());
    ASSERT_TRUE(db::fetched(db::openConnection(impatient, &env, &dbc)));
    {
        // The lock lives as long as this block. The count and the second append come after its
        // end, since the latter needs the lock released.
        HeldWriteLock lock(*db);
        ASSERT_TRUE(lock.held());
        const db::AuditResult r = db::appendAudit(
            env, dbc, {QStringLiteral("lis"), db::AuditAction::ResultOpened, 3, {}});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.diagnostic.message.contains(QStringLiteral("locked")))
            << r.diagnostic.message.toStdString();
        // Preset to zero because a driver may write only 32 bits of this wider variable.
        // Autocommit was on when the append began, so it must be on again after the failure;
        // otherwise later statements would gather in a transaction nobody commits.
        SQLULEN autoCommit = 0;
        SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &autoCommit, SQL_IS_UINTEGER, nullptr);
        EXPECT_EQ(autoCommit, SQLULEN(SQL_AUTOCOMMIT_ON));
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM AUDITLOG"), u"0");
    // The same connection must work again once the lock is gone, which shows that no half-finished
    // transaction was left on it.
    EXPECT_TRUE(
        db::appendAudit(env, dbc, {QStringLiteral("lis"), db::AuditAction::ResultOpened, 3, {}})
            .ok);
    db::closeConnection(&env, &dbc);
}

// Four workstations appending at once form one chain: each append waits for the one before.
TEST_P(AuditTest, FourWritersAtOnceFormOneChain)
{
    constexpr int kWriters = 4, kEach = 250;
    // Starts the given number of writer processes, waits for them all and prints their throughput.
    // Separate processes with a connection each stand in for workstations; the connection string
    // travels in the environment, the number of appends and the writer's name as arguments.
    auto runWriters = [&](int writers, int each) {
        std::vector<std::unique_ptr<QProcess>> procs;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AUDIT_CONNECTION"), db->connectionString());
        QElapsedTimer wall;
        wall.start();
        for (int w = 0; w < writers; ++w) {
            procs.push_back(std::make_unique<QProcess>());
            procs.back()->setProcessEnvironment(env);
            procs.back()->start(QStringLiteral(AUDIT_WRITER),
                                {QString::number(each), QStringLiteral("ws%1").arg(w)});
        }
        std::vector<double> ms;
        for (auto& p : procs) {
            // Each process gets up to five minutes, since writers queue for the chain and a slow
            // server should not count as a failure.
            EXPECT_TRUE(p->waitForFinished(300000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            // A writer prints one duration in milliseconds per line. Splitting at newlines leaves
            // an empty piece after the last one, which would otherwise count as an append of 0 ms.
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    ms.push_back(line.toDouble());
        }
        // Sorting turns positions into percentiles: with 1000 values the median is read at index
        // 500 and the 95th percentile at index 950.
        std::sort(ms.begin(), ms.end());
        const double seconds = double(wall.elapsed()) / 1000.0;
        // With no output there is no element to index, so nothing is printed.
        if (!ms.empty())
            std::printf("%s, %d writer(s) x %d appends: %.1f s, %.0f appends/s; one append: "
                        "median %.2f ms, p95 %.2f ms\n",
                        engineName(GetParam()), writers, each, seconds,
                        double(writers * each) / seconds, ms[ms.size() / 2],
                        ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]);
    };
    // One writer alone gives the figure to compare the four against. Its rows are deleted
    // afterwards so that the checks below count only the concurrent run.
    runWriters(1, kEach);
    ASSERT_TRUE(db->exec("DELETE FROM AUDITLOG"));
    runWriters(kWriters, kEach);

    const db::AuditVerdict v = db::verifyAudit(db->env(), db->dbc());
    EXPECT_TRUE(v.read.ok);
    EXPECT_EQ(v.broken, db::AuditBreak::None) << "broken at " << v.brokenSeq;
    // Four writers with 250 rows each give 1000. Together with a last number of 1000 and an
    // unbroken chain, this rules out lost rows, gaps and two writers taking the same number.
    EXPECT_EQ(v.rows, kWriters * kEach);
    EXPECT_EQ(v.lastSeq, kWriters * kEach);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(db->scalar(
                      QStringLiteral("SELECT COUNT(*) FROM AUDITLOG WHERE USERID = 'ws%1'").arg(w)),
                  QString::number(kEach));
}

TEST_P(AuditTest, AccountsAreAddedResetDisabledAndNeverAllDisabled)
{
    const QByteArray first = passwordhash::hash(QStringLiteral("abc123"));
    using C = db::AccountChange;
    // The steps build on each other and must keep their order. Disabling lis is refused while it
    // is the only account, succeeds once o'hara exists, and then makes o'hara the last active one,
    // so disabling that is refused in turn.
    const struct {
        const char* what;
        std::function<db::AccountChangeResult()> change;
        C outcome;
    } steps[] = {
        {"add lis", [&] { return db::addAccount(db->env(), db->dbc(), "lis", first, {}); },
         C::Done},
        {"add lis again", [&] { return db::addAccount(db->env(), db->dbc(), "lis", first, {}); },
         C::Exists},
        {"disable the only one",
         [&] { return db::setAccountActive(db->env(), db->dbc(), "lis", false, {}); },
         C::LastActive},
        {"add o'hara", [&] { return db::addAccount(db->env(), db->dbc(), "o'hara", first, {}); },
         C::Done},
        {"disable lis",
         [&] { return db::setAccountActive(db->env(), db->dbc(), "lis", false, {}); }, C::Done},
        {"disable lis again",
         [&] { return db::setAccountActive(db->env(), db->dbc(), "lis", false, {}); },
         C::Unchanged},
        {"disable o'hara, now the last",
         [&] { return db::setAccountActive(db->env(), db->dbc(), "o'hara", false, {}); },
         C::LastActive},
        {"enable nobody",
         [&] { return db::setAccountActive(db->env(), db->dbc(), "ingen", true, {}); }, C::Missing},
        {"reset nobody",
         [&] { return db::resetPassword(db->env(), db->dbc(), "ingen", first, {}); }, C::Missing},
        {"reset lis",
         [&] {
             // The account is disabled at this point. A reset is still accepted and must not
             // enable it again, as the check of the active flag after the loop shows.
             return db::resetPassword(db->env(), db->dbc(), "lis",
                                      passwordhash::hash(QStringLiteral("nyt456")), {});
         },
         C::Done},
    };
    int changes = 0;
    for (const auto& s : steps) {
        const db::AccountChangeResult r = s.change();
        EXPECT_EQ(int(r.outcome), int(s.outcome))
            << s.what << ": " << r.diagnostic.message.toStdString();
        // Adds 1 for Done and 0 for any other outcome. Four steps are Done: adding lis, adding
        // o'hara, disabling lis and resetting lis; so the audit count ends at 4, and a refused or
        // needless change must leave it alone.
        changes += r.outcome == C::Done;
        // Only a change made leaves its audit row.
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM AUDITLOG"), QString::number(changes)) << s.what;
    }
    const db::AccountLookup lis = db::readAccount(db->env(), db->dbc(), "lis");
    ASSERT_TRUE(lis.ok && lis.found);
    EXPECT_FALSE(lis.account.active);
    EXPECT_EQ(lis.account.kind, db::PasswordKind::Argon2id);
    // Matches the new password against the stored form itself, so the reset has reached the table
    // and not merely reported success.
    EXPECT_TRUE(passwordhash::matches(
        db->scalar("SELECT PASSWORD FROM SEC WHERE USERID = 'lis'").toUtf8(), "nyt456"));
    EXPECT_FALSE(db::readAccount(db->env(), db->dbc(), "ingen").found);

    ASSERT_TRUE(db::recordLogin(db->env(), db->dbc(), "o'hara").ok);
    const db::AccountsResult all = db::listAccounts(db->env(), db->dbc());
    ASSERT_TRUE(all.ok);
    ASSERT_EQ(all.accounts.size(), 2);
    EXPECT_EQ(all.accounts[1].user, "o'hara");
    EXPECT_TRUE(all.accounts[1].active);
    // The last login is kept as ISO text in UTC, so its beginning can be compared with today's UTC
    // date.
    EXPECT_TRUE(all.accounts[1].lastLogin.startsWith(
        QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate)));
    EXPECT_EQ(db::verifyAudit(db->env(), db->dbc()).broken, db::AuditBreak::None);
}

// Two workstations each disabling one of the last two active accounts: the second waits for
// the first and then finds its account the last.
TEST_P(AuditTest, TwoWorkstationsCannotDisableTheLastTwoAtOnce)
{
    const QByteArray form = passwordhash::hash(QStringLiteral("abc123"));
    ASSERT_EQ(db::addAccount(db->env(), db->dbc(), "anne", form, {}).outcome,
              db::AccountChange::Done);
    ASSERT_EQ(db::addAccount(db->env(), db->dbc(), "bent", form, {}).outcome,
              db::AccountChange::Done);
    SQLHENV env2 = SQL_NULL_HENV;
    SQLHDBC dbc2 = SQL_NULL_HDBC;
    ASSERT_TRUE(db->connectAnother(&env2, &dbc2));
    // The first holds its change open in a transaction of its caller.
    ASSERT_TRUE(db::succeeded(db::setAutoCommit(db->dbc(), false)));
    // Reported as Done although not yet committed: the change is visible only inside this
    // transaction, and the other connection must not decide on the old state meanwhile.
    EXPECT_EQ(db::setAccountActive(db->env(), db->dbc(), "anne", false, {}).outcome,
              db::AccountChange::Done);
    db::AccountChangeResult second;
    // Works on its own connection and writes its result into second, which may therefore be read
    // only after the join.
    std::thread other([&] { second = db::setAccountActive(env2, dbc2, "bent", false, {}); });
    // Gives the other thread time to run into the wait. Should it start later than that, it finds
    // the committed change and must still answer LastActive, so the outcome does not hinge on the
    // timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(db::fetched(db::commit(db->env(), db->dbc())));
    db::setAutoCommit(db->dbc(), true);
    other.join();
    EXPECT_EQ(int(second.outcome), int(db::AccountChange::LastActive))
        << second.diagnostic.message.toStdString();
    // If both had counted two active accounts before either changed one, both would have succeeded
    // and this would be 0.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SEC WHERE ACTIVE = 1"), u"1");
    db::closeConnection(&env2, &dbc2);
}

// A workstation that waits for the chain while another appends records a time no earlier
// than the rows written before its own.
TEST_P(AuditTest, AWriterThatWaitedRecordsNoEarlierTimeThanTheRowBefore)
{
    SQLHENV env2 = SQL_NULL_HENV;
    SQLHDBC dbc2 = SQL_NULL_HDBC;
    ASSERT_TRUE(db->connectAnother(&env2, &dbc2));
    // The first holds the chain in a transaction of its caller and appends again while the
    // other waits.
    ASSERT_TRUE(db::succeeded(db::setAutoCommit(db->dbc(), false)));
    // This uncommitted row keeps the chain held until the commit below, so the other connection
    // cannot take its place in between.
    ASSERT_TRUE(append(db::AuditAction::Login).ok);
    db::AuditResult second;
    std::thread other([&] {
        second = db::appendAudit(env2, dbc2,
                                 {"bo", db::AuditAction::ResultOpened, 4, {}, {"ws-2", "klinik"}});
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Written about 300 ms after the other thread began to wait. Had that thread fixed its time
    // when it was called, its row would follow this one with an earlier time.
    const db::AuditResult later = append(db::AuditAction::ResultOpened, 3);
    EXPECT_TRUE(db::fetched(db::commit(db->env(), db->dbc())));
    db::setAutoCommit(db->dbc(), true);
    other.join();
    db::closeConnection(&env2, &dbc2);
    // These checks wait until the thread is joined and its connection closed, because leaving the
    // test with a running std::thread would end the whole program.
    ASSERT_TRUE(later.ok) << later.diagnostic.message.toStdString();
    ASSERT_TRUE(second.ok) << second.diagnostic.message.toStdString();
    const std::vector<db::AuditRow> all = rows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].leader, "bo");
    // The times share one fixed-width ISO form in UTC, so comparing them as text is comparing them
    // in time. Equal times are allowed, as two appends may fall in the same millisecond.
    EXPECT_GE(all[2].time.toStdString(), all[1].time.toStdString());
    EXPECT_EQ(db::verifyAudit(db->env(), db->dbc()).broken, db::AuditBreak::None);
}

// A database as the earlier version's init made it, with persons, answers and accounts, gets
// this version's columns and table on first use, every row kept; once only.
TEST_P(AuditTest, AnEarlierInstallationIsUpgradedWithoutLosingARow)
{
    ASSERT_TRUE(makeEarlierInstallation(*db));
    // Taken before the upgrade and compared as a whole after it, so a lost, added or altered value
    // shows. The check for Øjvind below makes sure the snapshot holds real, correctly read text.
    const QStringList before = earlierInstallationContents(*db);
    EXPECT_FALSE(db::schemaIsCurrent(db->dbc()));

    const db::SchemaResult r = db::upgradeSchema(db->env(), db->dbc(), QStringLiteral("lis"));
    ASSERT_TRUE(r.ok) << r.diagnostic.message.toStdString();
    EXPECT_TRUE(r.upgraded);
    EXPECT_TRUE(db::schemaIsCurrent(db->dbc()));
    EXPECT_EQ(earlierInstallationContents(*db), before);
    EXPECT_EQ(before[3], u"Øjvind");
    const db::AccountsResult accounts = db::listAccounts(db->env(), db->dbc());
    ASSERT_TRUE(accounts.ok);
    ASSERT_EQ(accounts.accounts.size(), 2);
    // The new columns need sensible values for old rows: accounts stay active so that nobody is
    // locked out, the last login stays empty, and passwords keep their plain form, since the
    // upgrade does not convert them.
    for (const db::Account& a : accounts.accounts) {
        EXPECT_TRUE(a.active);
        EXPECT_EQ(a.kind, db::PasswordKind::Plain);
        EXPECT_TRUE(a.lastLogin.isEmpty());
    }
    // The earlier installation had no trail, so the upgrade's own entry is the first row, and its
    // detail lists what was added.
    const std::vector<db::AuditRow> log = rows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].action, "SCHEMA_UPGRADED");
    EXPECT_EQ(log[0].detail, "SEC.ACTIVE, SEC.LASTLOGIN, AUDITLOG, RESPONSETIMES");

    // A second call finds nothing to add: it succeeds, reports no upgrade and writes no further
    // row.
    const db::SchemaResult again = db::upgradeSchema(db->env(), db->dbc(), QStringLiteral("lis"));
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.upgraded);
    EXPECT_EQ(rows().size(), 1u);
}

// An installation that has the audit trail but not yet the table of response times gets the
// table, recorded on its trail.
TEST_P(AuditTest, AnInstallationWithoutResponseTimesGetsTheTable)
{
    ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE RESPONSETIMES")));
    // Puts a row on the trail beforehand, so that the upgrade's entry has to follow as row 2 of
    // the existing chain instead of starting a new one.
    ASSERT_TRUE(db::appendAudit(db->env(), db->dbc(),
                                {QStringLiteral("lis"), db::AuditAction::ResultOpened, 4, {}})
                    .ok);
    EXPECT_FALSE(db::hasResponseTimesTable(db->dbc()));
    EXPECT_FALSE(db::schemaIsCurrent(db->dbc()));
    const db::SchemaResult r = db::upgradeSchema(db->env(), db->dbc(), QStringLiteral("lis"));
    ASSERT_TRUE(r.ok) << r.diagnostic.message.toStdString();
    EXPECT_TRUE(r.upgraded);
    EXPECT_TRUE(db::schemaIsCurrent(db->dbc()));
    const std::vector<db::AuditRow> log = rows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].action, "SCHEMA_UPGRADED");
    // Names only the piece that was missing; the columns and the trail already present are not
    // listed again.
    EXPECT_EQ(log[1].detail, "RESPONSETIMES");
    EXPECT_EQ(db::verifyAudit(db->env(), db->dbc()).rows, 2);

    // The table takes a test's times and gives them back.
    ResponseTimes times;
    times.items[1] = {1234, 0};
    times.items[175] = {0, 3};
    db::Diagnostic diagnostic;
    ASSERT_TRUE(db::insertResponseTimes(db->env(), db->dbc(), 7, 1, times, &diagnostic))
        << diagnostic.message.toStdString();
    ResponseTimes read;
    ASSERT_TRUE(db::readResponseTimes(db->env(), db->dbc(), 7, 1, &read, &diagnostic));
    EXPECT_EQ(read, times);
    // Nothing is stored for person 8. That is a successful read with an empty result, and since
    // read still holds person 7's times, it must be cleared and not left as it was.
    ASSERT_TRUE(db::readResponseTimes(db->env(), db->dbc(), 8, 1, &read, &diagnostic));
    EXPECT_TRUE(read.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, AuditTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineParamName);

// The README's grants for the program's PostgreSQL account: it may add rows to the audit
// trail and read them, and neither change nor remove one.
TEST(AuditGrant, TheProgramsAccountMayOnlyAppendAndRead)
{
    std::unique_ptr<TestDatabase> db;
    MAKE_TEST_DATABASE_OR_SKIP(db, Engine::PostgreSQL);
    // The statements are taken from the README itself, so the grants tested are the ones an
    // installer would copy, and a change there is tested without touching this code.
    QFile file(QStringLiteral(KESTRIN_README));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(file.readAll());
    const qsizetype section = readme.indexOf(u"### The program's account on PostgreSQL");
    ASSERT_GE(section, 0);
    // The 7 skips the opening fence: three backticks, the letters sql and the newline. The block
    // then runs up to the next three backticks.
    const qsizetype start = readme.indexOf(u"```sql\n", section) + 7;
    const QString block = readme.mid(start, readme.indexOf(u"```", start) - start);
    // Roles in PostgreSQL belong to the whole server, not to one database, so the process id keeps
    // runs at the same time apart. A role left by a former process with the same id is dropped
    // first.
    const QString role = QStringLiteral("kt_app_%1").arg(::getpid());
    const QString password = QStringLiteral("app%1x").arg(::getpid());
    ASSERT_TRUE(db->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role)));
    QString sql = block;
    sql.replace(QStringLiteral("kestrin_app"), role)
        .replace(QStringLiteral("choose-a-password"), password);
    // Statements are sent one at a time, so that a failure names its statement. The split takes
    // any semicolon as an end, so the README block must not hold one inside a literal or a
    // function body.
    for (const QString& statement : sql.split(u';', Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        QString error;
        ASSERT_TRUE(db->exec(statement, &error)) << statement.toStdString() << error.toStdString();
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // Connects as the new role. What follows on env and dbc runs with its rights alone, while db
    // remains the connection that set up the tables and grants.
    ASSERT_TRUE(db::fetched(db::openConnection(
        formatConnectionString(db->connectionTemplate(), {}, {}, role, password), &env, &dbc)));
    const db::AuditResult appended =
        db::appendAudit(env, dbc, {QStringLiteral("lis"), db::AuditAction::ResultOpened, 4, {}});
    EXPECT_TRUE(appended.ok) << appended.diagnostic.message.toStdString();
    EXPECT_TRUE(db::recordLogin(env, dbc, QStringLiteral("lis")).ok);
    // Verifying needs the right to read the trail. The single row is the append above, as
    // recording a login adds none.
    EXPECT_EQ(db::verifyAudit(env, dbc).rows, 1);
    // The response times of a run: stored, read and removed with the person.
    ResponseTimes times;
    times.items[3] = {800, 1};
    db::Diagnostic diagnostic;
    EXPECT_TRUE(db::insertResponseTimes(env, dbc, 4, 1, times, &diagnostic))
        << diagnostic.message.toStdString();
    ResponseTimes read;
    EXPECT_TRUE(db::readResponseTimes(env, dbc, 4, 1, &read, &diagnostic));
    EXPECT_EQ(read, times);
    EXPECT_TRUE(db::deleteResponseTimes(env, dbc, 4, &diagnostic));
    for (const char* refused : {"UPDATE AUDITLOG SET DETAIL = 'x'", "DELETE FROM AUDITLOG",
                                "TRUNCATE AUDITLOG", "DROP TABLE AUDITLOG"}) {
        db::Statement stmt(dbc);
        EXPECT_FALSE(db::fetched(db::execDirect(stmt, QLatin1String(refused)))) << refused;
        // 42501 is PostgreSQL's code for insufficient privilege. Checking it makes sure a
        // statement was refused for lack of rights and not for a spelling mistake or a missing
        // table.
        EXPECT_EQ(db::firstDiagnostic(env, dbc, stmt).state, u"42501") << refused;
    }
    db::closeConnection(&env, &dbc);
    // Counted over the owner's connection, the one row must have outlived all four attempts.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM AUDITLOG"), u"1");
    // PostgreSQL refuses to drop a role that still holds privileges, so these are removed first
    // and the role after them.
    db->exec(QStringLiteral("DROP OWNED BY %1").arg(role));
    db->exec(QStringLiteral("DROP ROLE %1").arg(role));
}

} // namespace
