#pragma once
// The test library's record access. Every routine issues its statement on the connection
// of the run it is given, requests a commit of the connection afterwards and returns what
// happened (dbresult.h): its result code as the value and, when a driver call failed, the
// driver's diagnostic as the message. No routine shows anything; the window or dialog that
// called shows a failure (dbfailure.h in the administration), so each can be called where
// no window is in reach.

#include "audit.h"
#include "dbresult.h"
#include "runstate.h"

#include <QString>
#include <functional>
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

// Reads the response times of the run's person ID into the run (none when the database
// keeps no times). 1 read, 0 failed (with the driver's text; the run then has none).
DbResult readResponseTimeRows(TestRunState& run);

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

// Updates the run's person copy's PERSONALDATA row, with a PERSON_EDITED row naming the
// fields that differ from `before` (the row as it stood) in the same transaction. 1 or 0.
DbResult updatePerson(TestRunState& run, const TestPersonRecord& before);
// The particulars that differ between two copies of a person, as a PERSON_EDITED row names
// them ("navn, alder, ..."; "ingen" when none does).
QString changedPersonFields(const TestPersonRecord& before, const TestPersonRecord& after);

// Login read: 1 password matches, 8 wrong password (or a disabled account), 9 no such user,
// 0 failed. On 1, *upgrade tells whether the stored form should be replaced by a fresh hash.
// A refusal (8 or 9) is written to the audit trail as LOGIN_REFUSED with the name as given;
// when that row cannot be written, the refusal comes with the failure's message.
DbResult readLogin(const DbConnection& c, const QString& user, const QString& typedPassword,
                   bool* upgrade = nullptr);
// A successful login: the LOGIN row, after which `user` is the logged-in leader, and the
// account's last login. 1, or 0 with the message when the row cannot be written (the login
// must then not stand); a last login that cannot be noted does not count.
DbResult recordLoggedIn(const DbConnection& c, const QString& user);

// Stores the hashed form of the new password for the user. 1 changed, 0 failed.
DbResult updatePassword(const DbConnection& c, const QString& user, const QString& newPassword);

// The audit trail (audit.h) as the library writes it.
// The test leader of the last successful login of this process (the program's login or a
// run's), whom the library's audit rows name; empty before the first.
QString loggedInLeader();
void setLoggedInLeader(const QString& leader);
// Appends an audit row by `leader` (by default the logged-in leader) on the connection,
// inside its transaction when automatic commit is off. 1, or 0 with a message that says the
// audit trail could not be written and gives the driver's text.
DbResult appendAuditRow(const DbConnection& c, db::AuditAction action, int personId,
                        const QString& detail, const QString& leader);
DbResult appendAuditRow(const DbConnection& c, db::AuditAction action, int personId,
                        const QString& detail = {});
// Runs `writes` (statements that do not commit) and the audit row in one transaction: both
// stand or neither does. The result of `writes`, or of the row or the commit that failed.
DbResult writeAudited(const DbConnection& c, const std::function<DbResult()>& writes,
                      db::AuditAction action, int personId, const QString& detail);
// RESULT_OPENED for the run's stored person, before the result is shown. 1 or 0 as
// appendAuditRow.
DbResult recordResultOpened(const TestRunState& run);
