#pragma once
// The response times of a test answered on screen, table RESPONSETIMES: one row per item
// answered, with the person (PERSONALDATA_ID), the person's test (TESTNUMBER: 1, a person
// takes the test once), the item (1..175), the milliseconds from the item being shown to its
// last answer, the window's pauses left out (MILLISECONDS), and how many times the answer
// was changed (CHANGES). A test keyed from a paper form, or stored before the times were
// measured, has no rows.

#include "itemtimes.h"
#include "odbc.h"

#include <QString>

// The test number the rows of a person's test carry.
constexpr int kFirstTestNumber = 1;

namespace db {

// The statement that creates the table (with the others of this version, schemaupgrade.h).
QString responseTimesTableStatement();
// Whether the database has the table (and this account may read it). Run with automatic
// commit on, so that on PostgreSQL a missing table aborts no transaction.
bool hasResponseTimesTable(SQLHDBC dbc);

// Inserts a row for each item with a time. Commits nothing: the caller's transaction holds
// the rows with the test's answers. False with the driver's diagnostic.
bool insertResponseTimes(SQLHENV env, SQLHDBC dbc, int personId, int testNumber,
                         const ResponseTimes& times, Diagnostic* diagnostic);
// Reads the rows of a person's test; items without a row have no time. Rows outside 1..175
// or with a negative time are passed by. False with the driver's diagnostic.
bool readResponseTimes(SQLHENV env, SQLHDBC dbc, int personId, int testNumber, ResponseTimes* times,
                       Diagnostic* diagnostic);

// Deletes the rows of every test of a person (none there is no failure). Commits nothing.
// False with the driver's diagnostic.
bool deleteResponseTimes(SQLHENV env, SQLHDBC dbc, int personId, Diagnostic* diagnostic);

} // namespace db
