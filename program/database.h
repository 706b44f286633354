#pragma once
// The program's database connection and its own statements: the register list, reading
// one person, and removing a person.

#include "odbc.h"
#include "records.h"

#include <QString>
#include <functional>
#include <sql.h>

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

int DoConnect(const QString& databasePath, const QString& user, const QString& password,
              const QString& workgroupPath);
void DoDisconnect();
// Whether the connected database is the register: every table answers and a write is
// taken. 1, or 0 after the error box with the driver's text.
int DoCheckDatabase();
int DoShowDbError(SQLHSTMT stmt);
// Before a start-screen command begins its database work: a connection that the server or
// the network broke is connected again. 1 when the connection works, 0 when it cannot be
// restored now (reported with the driver's text).
int DoRestoreConnection();

// The list query text for a sort column code and direction.
QString listQuery(int sortColumn, bool descending);
int DoListPersons(const PersonListSink& list, int sortColumn, bool descending);
bool DoReadPerson(int id);
int DoDeleteAnswers();
int DoDeletePerson();
