#pragma once
// The program's database connection and its own statements: the register list, reading
// one person, and removing a person. The statements show nothing: each returns a result
// that carries the driver's diagnostic, and the screen that called shows it
// (DoShowDbError in dberrorbox.h).

#include "dbresult.h"
#include "odbc.h"
#include "records.h"

#include <QString>
#include <functional>
#include <sql.h>

// The program's connection (DbConnection) and a statement's result (DbResult): dbresult.h.

// One row of the register list.
struct PersonListRow {
    int id = 0;
    QString name, szid;
    int day = 0, month = 0, year = 0; // 0 when the date is missing
    int sex = 0, age = 0;
    QString testleader, other;
};

// The list query's result columns, bound once and read per fetched row.
struct PersonListColumns {
    db::IntColumn id, sex, age;
    db::TextColumn name, szid, testleader, other;
    db::DateColumn date;
    void bind(SQLHSTMT stmt);
    PersonListRow row() const;
};

// Receives the rows in fetch order; returning false stops the reading.
using PersonListSink = std::function<bool(const PersonListRow&)>;

// Sort column codes of the list query.
enum SortColumn : int {
    SortName = 0,
    SortPlace = 1,
    SortDate = 2,
    SortSex = 3,
    SortAge = 4,
    SortLeader = 5,
    SortOther = 6,
    SortId = 9,
};

// Connects `connection` to the database; on failure the driver's text (or the refusal of a
// value the driver cannot be given) comes with the result.
DbResult DoConnect(DbConnection& connection, const QString& databasePath, const QString& user,
                   const QString& password, const QString& workgroupPath);
void disconnectDatabase(DbConnection& connection);
// Whether the connected database is the register: every table answers and a write is
// taken. 1, or 0 with the driver's text.
DbResult checkDatabase(const DbConnection& connection);
// Adds this version's columns and audit trail to a database made by an earlier version,
// every row kept, with its SCHEMA_UPGRADED row (nothing when the database has them). 1, or 0
// with the words for the user and the driver's text (the account may lack the right).
DbResult upgradeDatabase(const DbConnection& connection);
// Before a start-screen command begins its database work: a connection that the server or
// the network broke is connected again. 1 when the connection works, 0 when it cannot be
// restored now (with the words for the user and the driver's text).
DbResult restoreConnection(const DbConnection& connection, const QString& startDirectory);

// The list query text for a sort column code and direction.
QString listQuery(int sortColumn, bool descending);
// Reads the register in the given order into `list`: 1 when all rows were read; 0 with the
// driver's text after an error, or without a text when `list` refused a row.
DbResult DoListPersons(const DbConnection& connection, const PersonListSink& list, int sortColumn,
                       bool descending);
// Where the next page of the register list begins: after the row with this sort key and ID.
struct PersonListCursor {
    bool started = false; // false: at the first row of the order
    QByteArray key;       // the sort key of the last row read, as the driver gave it
    int id = 0;
};

// The three statements of a page: the first page of an order; the rows after the cursor's
// ID among those with the cursor's key; the rows with a key after the cursor's.
enum class PageStep { First, SameKey, AfterKey };

// The rows of the register come a page at a time, in the orders of the list query with the
// ID after the sort column, so that rows with the same value keep one order from page to
// page; texts are compared as Danish (personorder.h). The text of one step for a sort column
// code, direction and number of rows, in the dialect of the engine.
QString listPageQuery(int sortColumn, bool descending, PageStep step, int rows, bool postgres);
// Reads up to `rows` rows in the given order after `cursor` into `list` and moves the
// cursor to the last row read. `*more` tells whether rows may follow. 1, or 0 with the
// driver's text after an error (the rows before it were handed on) or without a text when
// `list` refused a row.
DbResult DoListPersonsPage(const DbConnection& connection, const PersonListSink& list,
                           int sortColumn, bool descending, PersonListCursor& cursor, int rows,
                           bool* more);

// Fills `person` from the person's row (the test date is not taken): value 1 when the row
// was read, 0 with the driver's text otherwise (`person` is then unchanged).
DbResult DoReadPerson(const DbConnection& connection, int id, TestPersonRecord& person);
// Delete the person's answer rows (with their response times) / person row: 1, or 0 with the
// driver's text. The person row goes in one transaction with its PERSON_REMOVED row of the
// audit trail: when that row cannot be written the person stays, and the text says why.
DbResult DoDeleteAnswers(const DbConnection& connection, int personId);
DbResult DoDeletePerson(const DbConnection& connection, int personId);
