#pragma once
// The test library's record access. Every routine issues its statement on the connection
// of the run it is given, requests a commit of the connection afterwards and returns what
// happened (dbresult.h): its result code as the value and, when a driver call failed, the
// driver's diagnostic as the message. No routine shows anything; the window or dialog that
// called shows a failure (dbfailure.h in the administration), so each can be called where
// no window is in reach.

#include "dbresult.h"
#include "runstate.h"

#include <QString>
#include <sql.h>

enum AnswerReadMode { MissingRowExpected, MissingRowIsError };

// Before the login and the store of a run: a connection that the server or the network
// broke is connected again. 1 when the connection works, 0 (with the driver's text) when
// it cannot be restored now.
DbResult reviveRunConnection(const DbConnection& c);

// Reads PERSONALDATA for the run's person ID into the run's person copy.
// 1 read, 0 failed or no row (with the driver's text; the copy stays unchanged).
DbResult readPersonRow(TestRunState& run);

// Reads the PASECDATA row of the run's person ID into its answer string, highest item and
// stored mode. 1 read, 9 no row (only with MissingRowExpected), 0 failed.
DbResult readAnswerRow(TestRunState& run, AnswerReadMode mode);

// Allocates the next person ID from the persistent counter: the ID, or -1 (with the
// driver's text) when it cannot.
DbResult allocatePersonId(const DbConnection& c);

// Inserts the run's person copy as a new PERSONALDATA row under a newly allocated ID.
// 1 inserted, 0 failed (noPersonId when there was no ID to give it).
DbResult DoInsertPD(TestRunState& run);

// Inserts the run's answer row for the person copy's ID with today's date. 1 or 0.
DbResult insertAnswers(TestRunState& run);

// Stores a completed run: the person row and its answer row, both or neither. 1 or 0.
DbResult storeCompletedRun(TestRunState& run);

// Updates the run's person copy's PERSONALDATA row. 1 or 0.
DbResult updatePerson(TestRunState& run);

// Login read: 1 password matches, 8 wrong password, 9 no such user, 0 failed.
// On 1, *upgrade tells whether the stored form should be replaced by a fresh hash.
DbResult readLogin(const DbConnection& c, const QString& user, const QString& typedPassword,
                   bool* upgrade = nullptr);

// Stores the hashed form of the new password for the user. 1 changed, 0 failed.
DbResult updatePassword(const DbConnection& c, const QString& user, const QString& newPassword);
