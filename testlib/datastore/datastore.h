#pragma once
// The test library's record access. Every routine issues its statement on the connection
// of the run state, reports a failing driver call at once in the database error box, and
// requests a commit of the connection afterwards.

#include <QString>
#include <sql.h>

enum AnswerReadMode { MissingRowExpected, MissingRowIsError };

// Shows the driver's first diagnostic message for the statement, or "Error i databasanrop."
// when it has none. Always 0.
int DoDbErrorBox(SQLHSTMT stmt);
// The same box for a driver text already read (empty: "Error i databasanrop.").
int showDbErrorText(const QString& driverText);

// Before the login and the store of a run: a connection that the server or the network
// broke is connected again. 1 when the connection works, 0 when it cannot be restored now
// (reported with the driver's text).
int DoReviveConnection();

// Reads PERSONALDATA for the run state's person ID into the library's person copy.
// 1 read, 0 failed or no row (reported; the copy stays unchanged).
int DoReadPersonRow();

// Reads the PASECDATA row of the run state's person ID into the answer string, highest
// item and stored mode. 1 read, 9 no row (only with MissingRowExpected), 0 failed.
int DoReadAnswerRow(AnswerReadMode mode);

// Allocates the next person ID from the persistent counter; -1 when it cannot.
int DoAllocatePersonId();
// The allocation on any connection, without a message: -1 with the driver's text.
int allocatePersonIdOn(SQLHENV env, SQLHDBC dbc, QString* failure);

// Inserts the person copy as a new PERSONALDATA row under a newly allocated ID.
int DoInsertPD();

// Inserts the run's answer row for the person copy's ID with today's date.
int DoInsertAnswers();

// Stores a completed run: the person row and its answer row, both or neither.
int DoStoreCompletedRun();

// Updates the person copy's PERSONALDATA row.
int DoUpdatePD();

// Login read: 1 password matches, 8 wrong password, 9 no such user, 0 failed (reported).
// On 1, *upgrade tells whether the stored form should be replaced by a fresh hash.
int DoReadLogin(const QString& user, const QString& typedPassword, bool* upgrade = nullptr);

// Stores the hashed form of the new password for the user. 1 changed, 0 failed.
int DoUpdatePassword(const QString& user, const QString& newPassword);
