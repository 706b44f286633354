// The program's connection and statements against real databases.
#include "appstate.h"
#include "database.h"
#include "dberrorbox.h"
#include "installsettings.h"
#include "messagebox.h"
#include "personorder.h"
#include "pstrings.h"
#include "schemaupgrade.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using tessutil::msgtest::takeMessages;

namespace {

// Opens the program's connection for the length of a scope and closes it in the destructor, also
// when an ASSERT leaves the test early. The connection is the one in app(), so only one Connected
// should be open at a time. It keeps a reference to the test database, which must therefore
// outlive it.
struct Connected {
    explicit Connected(const TestDatabase& d, const QString& password = QString()) : db(d)
    {
        const QString dir = d.folder();
        const bool pg = d.engine() == Engine::PostgreSQL;
        // A null password means none was given: PostgreSQL then gets the one from the environment,
        // SQLite a null one. A password that is empty but not null is passed on as it stands,
        // because isNull() tells the two apart.
        const DbResult outcome = DoConnect(
            app().connection, dir + QStringLiteral("/KESTRIN.mdb"),
            pg ? QStringLiteral("kestrin") : QString(),
            password.isNull() ? (pg ? qEnvironmentVariable("KESTRIN_PG_PASSWORD") : QString())
                              : password,
            dir + QStringLiteral("/vadiv.mdw"));
        // The statement shows nothing itself; its caller shows what it returned.
        EXPECT_TRUE(takeMessages().isEmpty());
        // The message of a refused connection is queued here, after the check above, and stays
        // queued for the test to take. The tests count on 1 for a connection and on 0 with exactly
        // one message for a refusal.
        result = DoShowDbError(nullptr, outcome);
    }
    // Runs after a refused connection too, so disconnectDatabase must cope with a connection that
    // was never fully made.
    ~Connected() { disconnectDatabase(app().connection); }
    const TestDatabase& db;
    int result = 0;
};

// Lists the register and returns the IDs in list order.
std::vector<int> listIds(int sortColumn, bool descending)
{
    std::vector<int> ids;
    // The sink returns true for every row, so the reading runs to the end, and a value of 1 says
    // that it did.
    EXPECT_EQ(DoListPersons(
                  app().connection,
                  [&](const PersonListRow& row) {
                      ids.push_back(row.id);
                      return true;
                  },
                  sortColumn, descending)
                  .value,
              1);
    return ids;
}

} // namespace

// Each test of this fixture runs once per engine in the suite's instantiation further down, with a
// database of its own. As db belongs to the fixture, a Connected that is local to a test is closed
// before the database goes.
class ProgramDb : public ::testing::TestWithParam<Engine> {
  protected:
    // Program state and message queue are shared by all tests in the process, so both are emptied
    // here. A message left from an earlier test would otherwise fail the check in Connected that
    // connecting shows nothing.
    void SetUp() override
    {
        MAKE_TEST_DATABASE_OR_SKIP(db, GetParam());
        app() = ProgramState();
        takeMessages();
    }
    // The values are chosen so that the columns give different orders: by name the IDs come as 2,
    // 1, 3, by age as 2, 3, 1 and by leader as 3, 2, 1. A list sorted by the wrong column is thus
    // likely to show. A failing ASSERT here leaves only this function, not the calling test.
    void fillRegister()
    {
        // ID, name, place, date, sex, age, leader, other
        ASSERT_TRUE(db->exec(
            "INSERT INTO PERSONALDATA (ID, NAME, SZID, PDDATE, SEX, AGE, TESTLEADER, OTHER, "
            "PASECDATA_COUNT, EXTRA2) VALUES "
            "(1, 'Bent', 'Aarhus', '2024-03-01', 1, 40, 'Lis', 'b', 1, 1),"
            "(2, 'Anna', 'Odense', '2023-01-15', 2, 22, 'Kim', 'c', 2, 1),"
            "(3, 'Carl', 'Vejle', '2025-07-30', 1, 31, 'Jan', 'a', 3, 1)"));
    }
    std::unique_ptr<TestDatabase> db;
};

TEST_P(ProgramDb, ListsInEverySortOrder)
{
    fillRegister();
    Connected c(*db);
    ASSERT_EQ(c.result, 1);
    struct Case {
        int code;
        std::vector<int> ascending;
    } cases[] = {
        {SortName, {2, 1, 3}}, {SortPlace, {1, 2, 3}},  {SortDate, {2, 1, 3}},
        {SortAge, {2, 3, 1}},  {SortLeader, {3, 2, 1}}, {SortOther, {3, 1, 2}},
        {SortId, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(listIds(k.code, false), k.ascending) << "code " << k.code;
        // Reversing the ascending order is right only because no two persons share a value in
        // these columns.
        std::vector<int> desc(k.ascending.rbegin(), k.ascending.rend());
        EXPECT_EQ(listIds(k.code, true), desc) << "code " << k.code;
    }
    // Persons 1 and 3 both have sex 1, so only the place of person 2, who has sex 2, is checked
    // here.
    std::vector<int> bySex = listIds(SortSex, false);
    EXPECT_EQ(bySex.back(), 2);
    EXPECT_EQ(listQuery(SortId, true),
              QStringLiteral("SELECT ID, NAME, SZID, PDDATE, SEX, AGE, TESTLEADER, OTHER FROM "
                             "PERSONALDATA ORDER BY ID DESC"));
}

TEST_P(ProgramDb, ListRowsCarryEveryColumnAndARefusedRowStopsTheReading)
{
    fillRegister();
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME) VALUES (4, '%1')")
                             .arg(QString(60, u'å'))));
    Connected c(*db);
    std::vector<PersonListRow> rows;
    EXPECT_EQ(DoListPersons(
                  app().connection,
                  [&](const PersonListRow& r) {
                      rows.push_back(r);
                      return true;
                  },
                  SortId, false)
                  .value,
              1);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].name, QStringLiteral("Anna"));
    EXPECT_EQ(rows[1].szid, QStringLiteral("Odense"));
    EXPECT_EQ(rows[1].day, 15);
    EXPECT_EQ(rows[1].month, 1);
    EXPECT_EQ(rows[1].year, 2023);
    EXPECT_EQ(rows[1].sex, 2);
    EXPECT_EQ(rows[1].age, 22);
    EXPECT_EQ(rows[1].testleader, QStringLiteral("Kim"));
    EXPECT_EQ(rows[1].other, QStringLiteral("c"));
    // The stored name has 60 letters, and the list hands on the first 49. The letter å takes two
    // bytes in UTF-8, so a limit counted in bytes would give a shorter name.
    EXPECT_EQ(rows[3].name, QString(49, u'å'));
    // Row 4 was inserted with an ID and a name only. A missing date reads as year 0 and a missing
    // text as an empty one; QString's comparison does not tell null from empty.
    EXPECT_EQ(rows[3].year, 0);
    EXPECT_EQ(rows[3].other, QString());

    int seen = 0;
    // The sink accepts the first row (1 < 2) and refuses the second (2 < 2 is false). Since seen
    // stays at 2, the two remaining rows were not handed over.
    const DbResult refused = DoListPersons(
        app().connection, [&](const PersonListRow&) { return ++seen < 2; }, SortId, false);
    EXPECT_EQ(refused.value, 0);
    EXPECT_FALSE(refused.hasMessage) << "a refused row is no database error";
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_P(ProgramDb, ReadPersonKeepsTheTestDateAndReportsAMissingRow)
{
    fillRegister();
    Connected c(*db);
    // A date that differs from the one stored for person 2, 2023-01-15, so that the check below
    // would notice if the reading overwrote it.
    app().currentPerson.testDay = 17;
    app().currentPerson.testMonth = 12;
    app().currentPerson.testYear = 2026;
    ASSERT_TRUE(DoReadPerson(app().connection, 2, app().currentPerson).ok());
    EXPECT_EQ(app().currentPerson.ID, 2);
    EXPECT_EQ(app().currentPerson.NAME, QStringLiteral("Anna"));
    EXPECT_EQ(app().currentPerson.inpatientStatus, 2);
    EXPECT_EQ(app().currentPerson.EXTRA2, 1);
    EXPECT_EQ(app().currentPerson.testDay, 17); // the date is not taken from the row

    // The same record is passed in again while it still holds Anna. A read that finds no row must
    // leave it as it was, or the program would go on with a half-emptied person.
    const DbResult missing = DoReadPerson(app().connection, 99, app().currentPerson);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(app().currentPerson.NAME, QStringLiteral("Anna"));
    EXPECT_TRUE(takeMessages().isEmpty()) << "the statement shows nothing itself";
    // Showing is a separate step: the result carries the message, and DoShowDbError queues it once
    // and turns it into the 0 that callers test for.
    EXPECT_EQ(DoShowDbError(nullptr, missing), 0);
    EXPECT_EQ(takeMessages().size(), 1);
}

TEST_P(ProgramDb, RemovalDeletesBothRows)
{
    fillRegister();
    ASSERT_TRUE(
        db->exec("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, MODE) VALUES (2, '9', 9)"));
    // The response times go with the answers; another person's stay.
    for (const char* row : {"(2, 1, 1, 900, 0)", "(2, 1, 2, 1100, 1)", "(3, 1, 1, 700, 0)"})
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO RESPONSETIMES (PERSONALDATA_ID, "
                                            "TESTNUMBER, ITEM, MILLISECONDS, CHANGES) VALUES %1")
                                 .arg(QLatin1String(row))));
    Connected c(*db);
    // Person and answers are removed by separate calls, and both must return 1. Of the three
    // persons two are left, and the only response time left belongs to person 3.
    EXPECT_EQ(DoDeletePerson(app().connection, 2).value, 1);
    EXPECT_EQ(DoDeleteAnswers(app().connection, 2).value, 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "2");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PASECDATA"), "0");
    EXPECT_EQ(db->scalar("SELECT PERSONALDATA_ID FROM RESPONSETIMES"), "3");
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_P(ProgramDb, MissingTablesFailTheConnectionWithTheDriversText)
{
    for (const char* table : {"SEC", "NORMER"}) {
        // The test drops a table, so each pass needs a new database, with just one table missing.
        // The fixture's own database is not touched; its SetUp still decides whether the engine
        // can be tested here.
        auto fresh = TestDatabase::create(GetParam());
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(fresh->exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table))));
        takeMessages();
        Connected c(*fresh);
        EXPECT_EQ(c.result, 0) << table;
        const auto boxes = takeMessages();
        ASSERT_EQ(boxes.size(), 1) << table;
        // PostgreSQL folds unquoted names to lower case and may write sec where the test says SEC,
        // hence the comparison without regard to case.
        EXPECT_TRUE(boxes[0].text.contains(QLatin1String(table), Qt::CaseInsensitive))
            << boxes[0].text.toStdString();
    }
}

// Reads the whole register page by page, `rows` at a time; the IDs in list order.
std::vector<int> pagedIds(int sortColumn, bool descending, int rows,
                          std::vector<PersonListRow>* read = nullptr)
{
    std::vector<int> ids;
    // The cursor carries the place in the list from one page to the next. It must be the same
    // object throughout a reading and a new one for each reading, with column and direction
    // unchanged.
    PersonListCursor cursor;
    bool more = true;
    // The limit of 1000 pages ends the loop should more never become false. It is far above the 40
    // pages or so that the varied register needs at one row a page.
    for (int pages = 0; more && pages < 1000; ++pages) {
        const DbResult r = DoListPersonsPage(
            app().connection,
            [&](const PersonListRow& row) {
                ids.push_back(row.id);
                if (read)
                    read->push_back(row);
                return true;
            },
            sortColumn, descending, cursor, rows, &more);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        // Without this a failing page could be asked for again and again, as more may still be
        // true from the page before.
        if (!r.ok())
            break;
    }
    return ids;
}

// A register with equal values in every column, missing values, names that sort as Danish,
// names of 49 characters and longer, shared by many persons.
void fillVariedRegister(TestDatabase& db)
{
    const char* const names[] = {"Åse",   "Øjvind", "Æble", "Zacharias", "anders",  "Bo",
                                 "ærlig", "øster",  "åben", "Ärla",      "Ödegaard"};
    QStringList values;
    int id = 0;
    for (const char* name : names) {
        ++id;
        // Taking remainders of the ID makes values repeat across persons. ID 1, for example, gets
        // 'Sted 1', 2020-01-02, sex 2 and age 31, and ID 4 shares its place and age.
        values << QStringLiteral("(%1, '%2', 'Sted %3', '2020-01-0%4', %5, %6, 'Lis', 'x', 1, 1)")
                      .arg(id)
                      .arg(QString::fromUtf8(name))
                      .arg(id % 3)
                      .arg(1 + id % 4)
                      .arg(1 + id % 2)
                      .arg(30 + id % 3);
    }
    const QString long49 = QString(48, u'Ø') + u'x';
    const QString long255 = QString(255, u'ø');
    // IDs 12 to 36. Apart from case the two long names agree in their first 48 letters, and many
    // persons share each of them, so that pages end in the middle of a run of equal keys and only
    // the ID can tell where to go on.
    for (int i = 0; i < 25; ++i) {
        ++id;
        values << QStringLiteral("(%1, '%2', 'Sted', '2020-02-01', 1, 30, 'Lis', 'x', 1, 1)")
                      .arg(id)
                      .arg(i % 3 == 0 ? long255 : long49);
    }
    // Missing values in every column but the ID.
    for (int i = 0; i < 4; ++i)
        values << QStringLiteral("(%1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 1)").arg(++id);
    // One statement inserts 11 + 25 + 4 = 40 persons. Those with missing values must keep the four
    // highest IDs, 37 to 40, because the test of the pages recognises them by that.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, PDDATE, SEX, "
                                       "AGE, TESTLEADER, OTHER, PASECDATA_COUNT, EXTRA2) VALUES ") +
                        values.join(u',')));
}

// Page after page, in every order and both directions, each person comes once, and where the
// pages end makes no difference to the order.
TEST_P(ProgramDb, PagesGiveEveryPersonOnceWhereverThePagesEnd)
{
    fillVariedRegister(*db);
    Connected c(*db);
    ASSERT_EQ(c.result, 1);
    const int persons = db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")).toInt();
    for (const int code : {0, 1, 2, 3, 4, 5, 6, 9}) {
        for (const bool descending : {false, true}) {
            std::vector<PersonListRow> rows;
            // A page of 1000 holds the whole register, so this order has no page boundaries in it
            // and serves as the measure for the small pages below.
            const std::vector<int> whole = pagedIds(code, descending, 1000, &rows);
            ASSERT_EQ(int(whole.size()), persons) << code << descending;
            std::vector<int> sorted = whole;
            std::sort(sorted.begin(), sorted.end());
            // Once sorted, equal IDs would stand side by side. No such pair, together with the
            // right number of rows, means that each person came exactly once.
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
            for (const int size : {1, 3, 7})
                EXPECT_EQ(pagedIds(code, descending, size), whole)
                    << "code " << code << (descending ? " desc" : " asc") << ", pages of " << size;
            // Missing values come first going up, last going down.
            if (code != 9) {
                // With 40 persons, an ID above 36 is one of the four without values. Only the
                // outermost row is looked at: the first going up, the last going down.
                const PersonListRow& lowest = descending ? rows.back() : rows.front();
                EXPECT_GT(lowest.id, persons - 4) << code << descending;
            }
            if (code == 4) {
                // Persons without an age are compared too. Going up they stand before those aged
                // 30, so a missing age has to read as a number no higher than that.
                for (size_t i = 1; i < rows.size(); ++i)
                    EXPECT_TRUE(descending ? rows[i - 1].age >= rows[i].age
                                           : rows[i - 1].age <= rows[i].age);
            }
        }
    }
}

// Names sort as Danish on both engines: without regard to case, É, È, Ê, Ë as E and Ü as Y,
// and Æ (Ä), Ø (Ö), Å after Z. A letter outside A to Z that a Danish list does not file under
// another sorts after them by its code, its capital first, on both engines alike.
TEST_P(ProgramDb, NamesSortAsDanish)
{
    fillVariedRegister(*db);
    // Leaves the eleven short names. The twelve added below take the IDs 12 to 23, and no two of
    // the 23 names are equal, so the expected order is the only right one.
    ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM PERSONALDATA WHERE ID > 11")));
    QStringList more;
    int id = 11;
    for (const char* name : {"Èva", "yrsa", "Émile", "ñandu", "Ülla", "ellen", "Ëlsa", "Eber",
                             "Ñora", "Yvonne", "êdith", "ümit"})
        more << QStringLiteral("(%1, '%2', 1, 1)").arg(++id).arg(QString::fromUtf8(name));
    ASSERT_TRUE(db->exec(
        QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, PASECDATA_COUNT, EXTRA2) VALUES ") +
        more.join(u',')));
    Connected c(*db);
    ASSERT_EQ(c.result, 1);
    std::vector<PersonListRow> rows;
    // Pages of 4 cut the 23 names in several places, so the comparison that finds the next page
    // must follow the same Danish rules as the sorting. If the two disagreed, names would be lost
    // or repeated at a boundary.
    pagedIds(SortName, false, 4, &rows);
    QStringList names;
    for (const PersonListRow& r : rows)
        names << r.name;
    // Ülla stands as Ylla, before yrsa, and Ärla as Ærla, between Æble and ærlig. Ñora comes
    // before ñandu although o follows a, because the capital has the lower code and the first
    // letter decides.
    const QStringList expected = {"anders",    "Bo",   "Eber", "êdith", "ellen",    "Ëlsa",
                                  "Émile",     "Èva",  "Ülla", "ümit",  "yrsa",     "Yvonne",
                                  "Zacharias", "Æble", "Ärla", "ærlig", "Ödegaard", "Øjvind",
                                  "øster",     "åben", "Åse",  "Ñora",  "ñandu"};
    EXPECT_EQ(names.join(u' ').toStdString(), expected.join(u' ').toStdString());
    rows.clear();
    pagedIds(SortName, true, 4, &rows);
    QStringList backwards;
    // Prepending turns the descending list round, so both directions can be held against the same
    // expected order.
    for (const PersonListRow& r : rows)
        backwards.prepend(r.name);
    EXPECT_EQ(backwards.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

// The next page begins after the last row read even when that person was removed since.
TEST_P(ProgramDb, APageContinuesAfterARemovedLastRow)
{
    fillVariedRegister(*db);
    Connected c(*db);
    ASSERT_EQ(c.result, 1);
    for (const int code : {SortName, SortAge, SortId}) {
        // Read anew for each order, because the pass before has removed a person. At least 38
        // remain, enough for the ten rows looked at.
        const std::vector<int> whole = pagedIds(code, false, 1000);
        PersonListCursor cursor;
        bool more = false;
        std::vector<int> ids;
        const PersonListSink sink = [&](const PersonListRow& row) {
            ids.push_back(row.id);
            return true;
        };
        ASSERT_TRUE(DoListPersonsPage(app().connection, sink, code, false, cursor, 5, &more).ok());
        ASSERT_TRUE(more);
        ASSERT_EQ(ids.back(), whole[4]);
        // Removes the very row the cursor stands on. By age that person is 30, like many others,
        // so the next page has to go on within the same age from the remembered key and ID,
        // without finding the row again.
        ASSERT_TRUE(
            db->exec(QStringLiteral("DELETE FROM PERSONALDATA WHERE ID = %1").arg(whole[4])));
        ASSERT_TRUE(DoListPersonsPage(app().connection, sink, code, false, cursor, 5, &more).ok());
        // Both pages went into ids: the first five are the page before the removal, and the rest
        // must be places 5 to 9 of the full order, with nobody skipped or repeated.
        EXPECT_EQ(std::vector<int>(ids.begin() + 5, ids.end()),
                  std::vector<int>(whole.begin() + 5, whole.begin() + 10))
            << "code " << code;
    }
}

// Each order's page is read through its index: init makes the indexes, and the upgrade adds
// them to an installation made before.
TEST_P(ProgramDb, EachOrderIsReadThroughItsIndex)
{
    const bool pg = GetParam() == Engine::PostgreSQL;
    EXPECT_TRUE(db::hasPersonOrderIndexes(db->dbc(), pg));
    for (const QString& sql : db::personOrderIndexes(pg)) {
        // The index name is the sixth word of the statement, field 5 counted from 0. The check of
        // its beginning stops the test if the wording changes, before another word is given to
        // DROP INDEX.
        const QString name = sql.section(u' ', 5, 5);
        ASSERT_TRUE(name.startsWith(u"PERSONALDATA_BY_")) << name.toStdString();
        ASSERT_TRUE(db->exec(QStringLiteral("DROP INDEX ") + name));
    }
    EXPECT_FALSE(db::hasPersonOrderIndexes(db->dbc(), pg));
    EXPECT_FALSE(db::schemaIsCurrent(db->dbc()));
    // The indexes are the only thing taken away, so their absence alone must make the schema count
    // as out of date and the upgrade report that it did something.
    const db::SchemaResult upgraded = db::upgradeSchema(db->env(), db->dbc(), {});
    ASSERT_TRUE(upgraded.ok) << upgraded.diagnostic.message.toStdString();
    EXPECT_TRUE(upgraded.upgraded);
    EXPECT_TRUE(db::hasPersonOrderIndexes(db->dbc(), pg));
    EXPECT_TRUE(db::schemaIsCurrent(db->dbc()));

    fillVariedRegister(*db);
    Connected c(*db);
    ASSERT_EQ(c.result, 1);
    // On a register this small PostgreSQL would rather scan it all, or scan the index
    // unordered and sort what it found, than read the index in order as it does on a large one.
    if (pg) {
        // SET holds for one session, so it has to be sent on the program's own connection, the
        // same one the plans are asked for on.
        for (const char* off : {"SET enable_seqscan = off", "SET enable_bitmapscan = off"}) {
            db::Statement stmt(app().connection.dbc);
            ASSERT_TRUE(db::succeeded(db::execDirect(stmt, QString::fromLatin1(off))));
        }
    }
    for (const int code : {0, 1, 2, 3, 4, 5, 6}) {
        for (const PageStep step : {PageStep::First, PageStep::SameKey, PageStep::AfterKey}) {
            // Seven orders with three steps each make 21 queries. Even codes are read descending
            // and odd ones ascending, so an order is planned in one direction only. The steps are
            // the first page, the rest of an equal key, and the keys after it.
            QString sql = listPageQuery(code, code % 2 == 0, step, 10, pg);
            // Values for the cursor's key and ID, as a page would bind them.
            const bool number = code == SortSex || code == SortAge;
            // The query is run directly with nothing bound, so each placeholder must become a
            // literal of the column's type.
            sql.replace(QStringLiteral("CAST(? AS DATE)"), QStringLiteral("DATE '2020-01-01'"));
            sql.replace(QStringLiteral(" = ?"),
                        number ? QStringLiteral(" = 1") : QStringLiteral(" = 'A'"));
            sql.replace(QStringLiteral(" > ?"),
                        number ? QStringLiteral(" > 1") : QStringLiteral(" > 'A'"));
            sql.replace(QStringLiteral(" < ?"),
                        number ? QStringLiteral(" < 1") : QStringLiteral(" < 'A'"));
            // Must follow the general replacements. For a text column they turn ID > ? into ID >
            // 'A', which is put right here to ID > 1, as the ID is a number.
            sql.replace(QStringLiteral("ID > 'A'"), QStringLiteral("ID > 1"));
            sql.replace(QStringLiteral("ID < 'A'"), QStringLiteral("ID < 1"));
            db::Statement stmt(app().connection.dbc);
            ASSERT_TRUE(db::succeeded(db::execDirect(
                stmt,
                (pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql)))
                << sql.toStdString();
            db::LongTextColumn line;
            // PostgreSQL returns its plan as a single text column, while SQLite's EXPLAIN QUERY
            // PLAN has the text in the fourth, after three numbers.
            line.bind(stmt, pg ? 1 : 4);
            QString plan;
            while (db::fetched(SQLFetch(stmt)))
                plan += line.value() + u'\n';
            EXPECT_TRUE(plan.contains(u"PERSONALDATA_BY_", Qt::CaseInsensitive))
                << sql.toStdString() << "\n"
                << plan.toStdString();
            // Using the index is not enough if the rows are sorted afterwards, since every match
            // would then be read before the first row of a page. SQLite reports such a step as
            // TEMP B-TREE, PostgreSQL as a Sort node.
            EXPECT_FALSE(plan.contains(u"TEMP B-TREE") || plan.contains(u"Sort "))
                << sql.toStdString() << "\n"
                << plan.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramDb, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineParamName);

TEST(ProgramConnect, BadDatabaseFilesAreRefusedWithoutCreatingOrWriting)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    app() = ProgramState();
    const QString file = db->folder() + QStringLiteral("/KESTRIN.mdb");

    // Missing: the driver's text, and no empty database is made in its place.
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    takeMessages();
    {
        Connected c(*db);
        EXPECT_EQ(c.result, 0);
    }
    EXPECT_EQ(takeMessages().size(), 1);
    // SQLite by default creates a missing file when it is opened. A new empty database here could
    // be taken for a register that has lost its persons.
    EXPECT_FALSE(QFile::exists(file));

    // Not a database.
    {
        // The inner scope closes the file, so the text is written out before the connection reads
        // it.
        QFile junk(file);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("Dette er ikke en database, blot tekst.\n");
    }
    {
        Connected c(*db);
        EXPECT_EQ(c.result, 0);
    }
    auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("not a database")))
        << boxes[0].text.toStdString();
    // QFile::rename does not overwrite an existing file, so the junk has to go before the real
    // database can come back.
    QFile::remove(file);
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));

    // Locked by another workstation in the middle of a write.
    SQLHENV env;
    SQLHDBC dbc;
    // The shorter timeout lets the refusal come soon instead of after the usual wait for a lock.
    // It stays in force for the later connections in this test.
    setInstallSettings(defaultConnectionTemplate().replace(QStringLiteral("Timeout=10000"),
                                                           QStringLiteral("Timeout=200")),
                       {}, {});
    ASSERT_TRUE(db->connectAnother(&env, &dbc));
    {
        SQLHSTMT stmt;
        SQLAllocStmt(dbc, &stmt);
        // The transaction belongs to the connection, not to the statement, so the lock lasts after
        // the statement is dropped and until the ROLLBACK below.
        ASSERT_EQ(SQLExecDirect(stmt, (SQLCHAR*)"BEGIN EXCLUSIVE", SQL_NTS), SQL_SUCCESS);
        SQLFreeStmt(stmt, SQL_DROP);
        {
            Connected c(*db);
            EXPECT_EQ(c.result, 0);
        }
        boxes = takeMessages();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("locked")))
            << boxes[0].text.toStdString();
        SQLAllocStmt(dbc, &stmt);
        SQLExecDirect(stmt, (SQLCHAR*)"ROLLBACK", SQL_NTS);
        SQLFreeStmt(stmt, SQL_DROP);
    }
    SQLDisconnect(dbc);
    SQLFreeConnect(dbc);
    SQLFreeEnv(env);
    {
        // The same file opens once the lock is gone, so the refusal came from the lock and the
        // earlier attempts did the database no harm.
        Connected c(*db);
        EXPECT_EQ(c.result, 1);
    }

    // Read-only. Root writes any file whatever its mode, so as root the file is made
    // immutable instead (and made writable again before the folder is removed).
    const bool root = geteuid() == 0;
    // chattr fails where the file system or the rights do not allow the flag. readOnly is then
    // false, and the last part is skipped rather than failed.
    const bool readOnly =
        root ? QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) == 0
             : QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    if (readOnly) {
        {
            Connected c(*db);
            EXPECT_EQ(c.result, 0);
        }
        boxes = takeMessages();
        // The flag is taken off before the ASSERT below, which may leave the test at once. An
        // immutable file could not be deleted, and the folder would stay behind.
        if (root)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("readonly")))
            << boxes[0].text.toStdString();
    } else {
        GTEST_SKIP() << "the database file cannot be made read-only here";
    }
}

TEST(ProgramConnect, WrongPasswordSettingIsTheServersRefusal)
{
    std::unique_ptr<TestDatabase> db;
    MAKE_TEST_DATABASE_OR_SKIP(db, Engine::PostgreSQL);
    app() = ProgramState();
    takeMessages();
    // Put in as it stands, this password would end at the semicolon and add a second PWD key. The
    // whole text must reach the server as one value, and the refusal shown to the user must not
    // repeat it.
    Connected c(*db, QStringLiteral("forkert;PWD=x"));
    EXPECT_EQ(c.result, 0);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("password"))) << boxes[0].text.toStdString();
    EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("forkert")));
}

// A server with no room for another connection: the program says so in its own words,
// before the server's, when it starts and when a command finds its connection gone.
TEST(ProgramConnect, AFullServerIsNamedAsFullAtStartAndWhenTheConnectionIsRestored)
{
    // Declared first and so destroyed last, after the database and the connections that use the
    // server.
    OwnPostgresServer server(4);
    ASSERT_TRUE(server.running());
    auto db = TestDatabase::create(Engine::PostgreSQL);
    ASSERT_TRUE(db);
    app() = ProgramState();
    takeMessages();
    auto others = std::make_unique<FilledServer>(*db);
    ASSERT_TRUE(others->full());
    {
        Connected refused(*db);
        EXPECT_EQ(refused.result, 0);
        const auto boxes = takeMessages();
        ASSERT_EQ(boxes.size(), 1);
        // The program's own sentence comes first and the server's text is kept after it, so both
        // are checked.
        EXPECT_TRUE(boxes[0].text.startsWith(pStr(5145))) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("too many clients")))
            << boxes[0].text.toStdString();
    }
    others->release();

    Connected c(*db);
    ASSERT_EQ(c.result, 1);
    // Ends the connection from the server's side. The program still holds its handles and learns
    // of the loss only when it next uses them.
    ASSERT_TRUE(endServerProcess(*db, serverProcessOf(app().connection.dbc)));
    // The places are filled again only now, as the ended process has left one free that
    // restoreConnection could otherwise take.
    others = std::make_unique<FilledServer>(*db);
    ASSERT_TRUE(others->full());
    const DbResult restored = restoreConnection(app().connection, db->folder());
    // Released before the checks, since the second attempt below needs room. It uses the same
    // connection object, so a failed attempt must leave that in a state from which it can be
    // restored.
    others->release();
    EXPECT_EQ(restored.value, 0);
    EXPECT_TRUE(restored.message.startsWith(pStr(5145))) << restored.message.toStdString();
    // With room again, the same command goes on.
    EXPECT_EQ(restoreConnection(app().connection, db->folder()).value, 1);
}

TEST(ProgramConnect, DeleteWithInformationCountsAsFailure)
{
    std::unique_ptr<TestDatabase> db;
    MAKE_TEST_DATABASE_OR_SKIP(db, Engine::PostgreSQL);
    // A trigger that sends a notice makes the delete complete with information.
    ASSERT_TRUE(db->exec("CREATE FUNCTION tell() RETURNS trigger AS $$ BEGIN RAISE NOTICE "
                         "'besked fra serveren'; RETURN OLD; END $$ LANGUAGE plpgsql"));
    // The function returns OLD, which lets the deletion go on; NULL from a BEFORE trigger would
    // cancel it. The row is thus really deleted, and only the notice makes the outcome differ from
    // a plain success.
    ASSERT_TRUE(db->exec("CREATE TRIGGER tell_delete BEFORE DELETE ON PASECDATA FOR EACH ROW "
                         "EXECUTE FUNCTION tell()"));
    ASSERT_TRUE(
        db->exec("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, MODE) VALUES (5, '9', 9)"));
    app() = ProgramState();
    Connected c(*db);
    ASSERT_EQ(c.result, 1);
    takeMessages();
    // ODBC reports a statement that succeeds with a message as SQL_SUCCESS_WITH_INFO. Here that
    // counts as a failure, and the server's text has to reach the user.
    const DbResult deleted = DoDeleteAnswers(app().connection, 5);
    EXPECT_TRUE(takeMessages().isEmpty()) << "the statement shows nothing itself";
    EXPECT_EQ(DoShowDbError(nullptr, deleted), 0);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("besked fra serveren")))
        << boxes[0].text.toStdString();
}

TEST(ConnectionString, ValuesAreFilledInOrderAndCannotAddKeys)
{
    // Each %s takes the next value in a fixed order: database file, workgroup file, user,
    // password.
    EXPECT_EQ(formatConnectionString(QStringLiteral("A=%s;B=%s;U=%s;P=%s;"),
                                     QStringLiteral("/d/K.mdb"), QStringLiteral("/d/v.mdw"),
                                     QStringLiteral("u"), QStringLiteral("p")),
              QStringLiteral("A=/d/K.mdb;B=/d/v.mdw;U=u;P=p;"));
    // A numbered place picks its value by position, so %3 is the user and %4 the password, and the
    // files x and y are left out. The braces keep the semicolon inside the password, so no second
    // DRIVER key arises.
    EXPECT_EQ(formatConnectionString(QStringLiteral("U=%3;P=%4;"), QStringLiteral("x"),
                                     QStringLiteral("y"), QStringLiteral("u"),
                                     QStringLiteral("a;DRIVER=evil")),
              QStringLiteral("U=u;P={a;DRIVER=evil};"));
    // A closing brace within the value is doubled and the whole set in braces: {x} becomes {x}}
    // inside and {{x}}} with the outer pair.
    EXPECT_EQ(formatConnectionString(QStringLiteral("P=%s"), QStringLiteral("{x}"), {}, {}, {}),
              QStringLiteral("P={{x}}}"));
    // The length 3 is given because fromUtf8 would otherwise stop at the NUL and pass on just the
    // a.
    EXPECT_EQ(formatConnectionString(QStringLiteral("U=%3;P=%4;"), {}, {}, QStringLiteral("u"),
                                     QString::fromUtf8("a\0b", 3)),
              QString())
        << "a NUL would end the string early";
    const QString access = desktopDriverTemplate();
    EXPECT_EQ(formatConnectionString(access, QStringLiteral("D"), QStringLiteral("S"),
                                     QStringLiteral("U"), QStringLiteral("P")),
              QStringLiteral("DRIVER=Microsoft Access Driver (*.mdb); \t\tDBQ=D; \t\tSYSTEMDB=S; "
                             "\t\tUID=U; \t\tPWD=P; \t\tEXCLUSIVE=0; \t\tAnsiNPW=Yes \t\t"));
}

TEST(ConnectionString, EachDriverIsGivenOnlyTheValuesItCanCarry)
{
    const QString sqlite = defaultConnectionTemplate();
    const QString psql =
        QStringLiteral("DRIVER={PostgreSQL ANSI};Server=h;Database=k;UID=%3;PWD=%4;");
    const QString other = QStringLiteral("DRIVER=X;DBQ=%s;SYSTEMDB=%s;UID=%s;PWD=%s;");
    struct Case {
        // A reference to one of the three templates above, which must therefore live as long as
        // the table.
        const QString& templ;
        const char* database;
        const char* user;
        const char* password;
        // The first value that cannot be carried, looked for in the order database, user,
        // password. With the user a{b and the password x;y it is the user; with a bad folder as
        // well it is the database.
        ConnectionValue refused;
    } cases[] = {
        {sqlite, "/k/KESTRIN.mdb", "", "", ConnectionValue::None},
        {sqlite, "/k/KESTRIN.mdb", "ole", "æøå 12", ConnectionValue::None},
        {sqlite, "/k/KESTRIN.mdb", "", "x;NoCreat=0", ConnectionValue::Password},
        {sqlite, "/k/KESTRIN.mdb", "", "}", ConnectionValue::Password},
        {sqlite, "/k/KESTRIN.mdb", "", "x ", ConnectionValue::Password},
        {sqlite, "/k/KESTRIN.mdb", "a{b", "x;y", ConnectionValue::User},
        {sqlite, "/a;b/KESTRIN.mdb", "a{b", "", ConnectionValue::Database},
        {sqlite, "/a{b}/KESTRIN.mdb", "", "", ConnectionValue::Database},
        // psqlODBC reads braces around the password only; the files are not in its template.
        {psql, "/a;b/KESTRIN.mdb", "ole", " a;b}c{d ", ConnectionValue::None},
        {psql, "/k/KESTRIN.mdb", "r;x", "", ConnectionValue::User},
        {psql, "/k/KESTRIN.mdb", " ole", "", ConnectionValue::User},
        // A driver that reads braces as every ODBC driver should.
        {other, "/a;b/KESTRIN.mdb", "r;x", "}{", ConnectionValue::None},
    };
    for (const Case& c : cases) {
        const QString database = QString::fromUtf8(c.database);
        const QString user = QString::fromUtf8(c.user), password = QString::fromUtf8(c.password);
        EXPECT_EQ(uncarriedConnectionValue(c.templ, database, QStringLiteral("/k/vadiv.mdw"), user,
                                           password),
                  c.refused)
            << c.database << " " << c.user << " " << c.password;
        // The two functions must agree: the string is empty exactly when a value is refused, so a
        // caller that tests only for emptiness does not connect with a damaged value.
        EXPECT_EQ(formatConnectionString(c.templ, database, QStringLiteral("/k/vadiv.mdw"), user,
                                         password)
                      .isEmpty(),
                  c.refused != ConnectionValue::None);
    }
}

TEST(ProgramConnect, ValuesTheDriverCannotCarryAreRefusedByNameWithoutConnecting)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    app() = ProgramState();
    takeMessages();
    const QString file = db->folder() + QStringLiteral("/KESTRIN.mdb");
    // With the file away, a driver that was reached and read NoCreat=0 as a key of its own would
    // make a new one. That no file appears below shows the password did not get that far.
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    {
        Connected c(*db, QStringLiteral("x;NoCreat=0"));
        EXPECT_EQ(c.result, 0);
        // Not even the ODBC environment has been allocated, so the refusal came before the driver
        // was involved.
        EXPECT_TRUE(app().connection.env == SQL_NULL_HENV);
    }
    auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              pStr(5007).replace(QStringLiteral("%s"), QStringLiteral("DatabasePassword")));
    EXPECT_TRUE(boxes[0].text.startsWith(
        QStringLiteral("Indstillingen DatabasePassword indeholder tegn, som databasedriveren")));
    EXPECT_FALSE(QFile::exists(file)) << "no empty database made in place of the missing one";

    // A folder whose name the driver cannot be given.
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("klinik;x"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Called directly, because Connected takes its folder from the test database and the folder
    // here needs a semicolon in its name.
    EXPECT_EQ(
        DoShowDbError(nullptr, DoConnect(app().connection, folder + QStringLiteral("/KESTRIN.mdb"),
                                         {}, {}, folder + QStringLiteral("/vadiv.mdw"))),
        0);
    // There is no Connected here to close the connection, so the test does it itself, also after a
    // refusal.
    disconnectDatabase(app().connection);
    boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    // The message names the folder and not the database file, as it is the folder the user has to
    // change.
    EXPECT_EQ(boxes[0].text, pStr(5008).replace(QStringLiteral("%s"), folder));
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Databasen kan ikke ligge i mappen")));
}
