// The program's connection and statements against real databases.
#include "appstate.h"
#include "database.h"
#include "dberrorbox.h"
#include "installsettings.h"
#include "messagebox.h"
#include "pstrings.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using tessutil::msgtest::takeMessages;

namespace {

struct Connected {
    explicit Connected(const TestDatabase& d, const QString& password = QString()) : db(d)
    {
        const QString dir = d.folder();
        const bool pg = d.engine() == Engine::PostgreSQL;
        const DbResult outcome = DoConnect(
            app().connection, dir + QStringLiteral("/KESTRIN.mdb"),
            pg ? QStringLiteral("kestrin") : QString(),
            password.isNull() ? (pg ? qEnvironmentVariable("KESTRIN_PG_PASSWORD") : QString())
                              : password,
            dir + QStringLiteral("/vadiv.mdw"));
        // The statement shows nothing itself; its caller shows what it returned.
        EXPECT_TRUE(takeMessages().isEmpty());
        result = DoShowDbError(nullptr, outcome);
    }
    ~Connected() { disconnectDatabase(app().connection); }
    const TestDatabase& db;
    int result = 0;
};

// Lists the register and returns the IDs in list order.
std::vector<int> listIds(int sortColumn, bool descending)
{
    std::vector<int> ids;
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

class ProgramDb : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override
    {
        db = TestDatabase::create(GetParam());
        if (!db && GetParam() == Engine::PostgreSQL && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server for the tests";
        ASSERT_TRUE(db);
        app() = ProgramState();
        takeMessages();
    }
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
        std::vector<int> desc(k.ascending.rbegin(), k.ascending.rend());
        EXPECT_EQ(listIds(k.code, true), desc) << "code " << k.code;
    }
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
    EXPECT_EQ(rows[3].name, QString(49, u'å'));
    EXPECT_EQ(rows[3].year, 0);
    EXPECT_EQ(rows[3].other, QString());

    int seen = 0;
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
    app().currentPerson.testDay = 17;
    app().currentPerson.testMonth = 12;
    app().currentPerson.testYear = 2026;
    ASSERT_TRUE(DoReadPerson(app().connection, 2, app().currentPerson).ok());
    EXPECT_EQ(app().currentPerson.ID, 2);
    EXPECT_EQ(app().currentPerson.NAME, QStringLiteral("Anna"));
    EXPECT_EQ(app().currentPerson.inpatientStatus, 2);
    EXPECT_EQ(app().currentPerson.EXTRA2, 1);
    EXPECT_EQ(app().currentPerson.testDay, 17); // the date is not taken from the row

    const DbResult missing = DoReadPerson(app().connection, 99, app().currentPerson);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(app().currentPerson.NAME, QStringLiteral("Anna"));
    EXPECT_TRUE(takeMessages().isEmpty()) << "the statement shows nothing itself";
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
        auto fresh = TestDatabase::create(GetParam());
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(fresh->exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table))));
        takeMessages();
        Connected c(*fresh);
        EXPECT_EQ(c.result, 0) << table;
        const auto boxes = takeMessages();
        ASSERT_EQ(boxes.size(), 1) << table;
        EXPECT_TRUE(boxes[0].text.contains(QLatin1String(table), Qt::CaseInsensitive))
            << boxes[0].text.toStdString();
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
    EXPECT_FALSE(QFile::exists(file));

    // Not a database.
    {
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
    QFile::remove(file);
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));

    // Locked by another workstation in the middle of a write.
    SQLHENV env;
    SQLHDBC dbc;
    setInstallSettings(defaultConnectionTemplate().replace(QStringLiteral("Timeout=10000"),
                                                           QStringLiteral("Timeout=200")),
                       {}, {});
    ASSERT_TRUE(db->connectAnother(&env, &dbc));
    {
        SQLHSTMT stmt;
        SQLAllocStmt(dbc, &stmt);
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
        Connected c(*db);
        EXPECT_EQ(c.result, 1);
    }

    // Read-only. Root writes any file whatever its mode, so as root the file is made
    // immutable instead (and made writable again before the folder is removed).
    const bool root = geteuid() == 0;
    const bool readOnly =
        root ? QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) == 0
             : QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    if (readOnly) {
        {
            Connected c(*db);
            EXPECT_EQ(c.result, 0);
        }
        boxes = takeMessages();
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
    auto db = TestDatabase::create(Engine::PostgreSQL);
    if (!db && !postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    ASSERT_TRUE(db);
    app() = ProgramState();
    takeMessages();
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
        EXPECT_TRUE(boxes[0].text.startsWith(pStr(5145))) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("too many clients")))
            << boxes[0].text.toStdString();
    }
    others->release();

    Connected c(*db);
    ASSERT_EQ(c.result, 1);
    ASSERT_TRUE(endServerProcess(*db, serverProcessOf(app().connection.dbc)));
    others = std::make_unique<FilledServer>(*db);
    ASSERT_TRUE(others->full());
    const DbResult restored = restoreConnection(app().connection, db->folder());
    others->release();
    EXPECT_EQ(restored.value, 0);
    EXPECT_TRUE(restored.message.startsWith(pStr(5145))) << restored.message.toStdString();
    // With room again, the same command goes on.
    EXPECT_EQ(restoreConnection(app().connection, db->folder()).value, 1);
}

TEST(ProgramConnect, DeleteWithInformationCountsAsFailure)
{
    auto db = TestDatabase::create(Engine::PostgreSQL);
    if (!db && !postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    ASSERT_TRUE(db);
    // A trigger that sends a notice makes the delete complete with information.
    ASSERT_TRUE(db->exec("CREATE FUNCTION tell() RETURNS trigger AS $$ BEGIN RAISE NOTICE "
                         "'besked fra serveren'; RETURN OLD; END $$ LANGUAGE plpgsql"));
    ASSERT_TRUE(db->exec("CREATE TRIGGER tell_delete BEFORE DELETE ON PASECDATA FOR EACH ROW "
                         "EXECUTE FUNCTION tell()"));
    ASSERT_TRUE(
        db->exec("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, MODE) VALUES (5, '9', 9)"));
    app() = ProgramState();
    Connected c(*db);
    ASSERT_EQ(c.result, 1);
    takeMessages();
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
    EXPECT_EQ(formatConnectionString(QStringLiteral("A=%s;B=%s;U=%s;P=%s;"),
                                     QStringLiteral("/d/K.mdb"), QStringLiteral("/d/v.mdw"),
                                     QStringLiteral("u"), QStringLiteral("p")),
              QStringLiteral("A=/d/K.mdb;B=/d/v.mdw;U=u;P=p;"));
    EXPECT_EQ(formatConnectionString(QStringLiteral("U=%3;P=%4;"), QStringLiteral("x"),
                                     QStringLiteral("y"), QStringLiteral("u"),
                                     QStringLiteral("a;DRIVER=evil")),
              QStringLiteral("U=u;P={a;DRIVER=evil};"));
    EXPECT_EQ(formatConnectionString(QStringLiteral("P=%s"), QStringLiteral("{x}"), {}, {}, {}),
              QStringLiteral("P={{x}}}"));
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
        const QString& templ;
        const char* database;
        const char* user;
        const char* password;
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
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    {
        Connected c(*db, QStringLiteral("x;NoCreat=0"));
        EXPECT_EQ(c.result, 0);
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
    EXPECT_EQ(
        DoShowDbError(nullptr, DoConnect(app().connection, folder + QStringLiteral("/KESTRIN.mdb"),
                                         {}, {}, folder + QStringLiteral("/vadiv.mdw"))),
        0);
    disconnectDatabase(app().connection);
    boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, pStr(5008).replace(QStringLiteral("%s"), folder));
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Databasen kan ikke ligge i mappen")));
}
