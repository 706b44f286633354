#pragma once
// The audit trail: table AUDITLOG, one row per action on a person's data or on the accounts,
// never changed or deleted by the system.
//
// Each row holds its number (SEQ, 1, 2, 3, ... in the order written), the time in UTC, the
// workstation's host name, the operating-system account, the test leader, the action, the
// person ID (NULL when the action concerns no one person) and a detail text. PREVHASH is the
// HASH of the row before (64 zeros for the first row) and HASH the SHA-256, in lower-case
// hex, over PREVHASH and the row's own fields. A row changed, removed or added by hand
// therefore breaks the chain at that row, and verifyAudit() names it.
//
// A row is appended inside the caller's transaction when the connection has one (automatic
// commit off), so the action and its row are committed or rolled back together; otherwise
// in a transaction of its own. Appends are serialised across workstations: on PostgreSQL by a
// transaction-scoped advisory lock (which needs no right on any table), on SQLite by taking
// the database's write lock before the chain's last row is read.

#include "dbresult.h"
#include "odbc.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

namespace db {

// What a row records. The stored code (auditActionCode) is stable and never translated.
enum class AuditAction {
    Login,              // LOGIN: a test leader logged in
    LoginRefused,       // LOGIN_REFUSED: a login refused; the leader is the name typed
    Logout,             // LOGOUT: the program ended or the leader logged out
    RunStored,          // RUN_STORED: a completed run stored; detail "skærm" or "papir"
    ResultOpened,       // RESULT_OPENED: a stored result shown
    PersonEdited,       // PERSON_EDITED: particulars changed; detail the fields
    ReportPrinted,      // REPORT_PRINTED: detail the sections and the printer or the file
    Export,             // EXPORT: detail the groups, the number of tests and the file
    Backup,             // BACKUP: detail the file
    PersonRemoved,      // PERSON_REMOVED
    RunResumed,         // RUN_RESUMED: an interrupted run continued
    RunDiscarded,       // RUN_DISCARDED: an interrupted run thrown away
    AdminUserAdded,     // ADMIN_USER_ADDED (kestrin-admin users add)
    AdminPasswordReset, // ADMIN_PASSWORD_RESET
    AdminUserDisabled,  // ADMIN_USER_DISABLED
    AdminUserEnabled,   // ADMIN_USER_ENABLED
    AdminUsersListed,   // ADMIN_USERS_LISTED
    AdminPersonsListed, // ADMIN_PERSONS_LISTED (kestrin-admin list)
    AdminAuditRead,     // ADMIN_AUDIT_READ (kestrin-admin audit)
    AdminCommand,       // ADMIN_COMMAND: report, export or backup run by kestrin-admin
    SchemaUpgraded,     // SCHEMA_UPGRADED: the tables of this version added to a database
};
QString auditActionCode(AuditAction action);

// One action as its caller knows it. The time, the workstation and the operating-system
// account are added by appendAudit().
// The host name and the operating-system account a row records.
struct AuditOrigin {
    QString workstation, osAccount;
};

struct AuditEntry {
    QString leader; // the test leader logged in (the name typed, for a refused login)
    AuditAction action = AuditAction::Login;
    int personId = 0;     // 0: the action concerns no one person
    QString detail;       // at most kAuditDetailChars characters are kept
    AuditOrigin origin{}; // empty values: this workstation and account (currentOrigin())
};
constexpr int kAuditDetailChars = 1000;
constexpr int kAuditNameChars = 100; // workstation, account, leader

// The result of a statement on the audit trail: ok, or the driver's first diagnostic (its
// message may be empty; the caller then words the failure itself).
struct AuditResult {
    bool ok = false;
    Diagnostic diagnostic;
    int seq = 0; // the row written (appendAudit)
};

// Appends the row; see above for the transaction it belongs to. When it fails inside the
// caller's transaction, the caller must roll back: its action is then not recorded and must
// not stand.
AuditResult appendAudit(SQLHENV env, SQLHDBC dbc, const AuditEntry& entry);

// The result as a screen shows a statement's result (dbresult.h): the driver's message of a
// failed append.
inline DbResult asDbResult(const AuditResult& r)
{
    return r.ok ? DbResult{1} : DbResult{0, true, r.diagnostic.message};
}

// The system's host name and operating-system account, for each value of `given` left empty.
AuditOrigin currentOrigin(const AuditOrigin& given = {});

// One stored row, as its bytes are stored.
struct AuditRow {
    int seq = 0;
    QByteArray time, workstation, osAccount, leader, action;
    bool hasPerson = false;
    int personId = 0;
    QByteArray detail, prevHash, hash;
};
// The HASH the row should hold: SHA-256 over its PREVHASH and each of its fields, every field
// preceded by its length in bytes, so no two rows give the same input.
QByteArray auditRowHash(const AuditRow& row);
// PREVHASH of the first row.
QByteArray auditGenesisHash();

// Which rows to read: each condition that is set must hold. Days are UTC days, inclusive.
struct AuditFilter {
    int personId = 0; // 0: any
    QDate since, until;
    QString leader; // empty: any
};
// Reads the rows in the order written, handing each to `row`.
AuditResult readAudit(SQLHENV env, SQLHDBC dbc, const AuditFilter& filter,
                      const std::function<void(const AuditRow&)>& row);

// The chain walked from its first row.
enum class AuditBreak {
    None,
    Edited,   // the row's fields no longer give its hash: changed after it was written
    Deleted,  // rows missing before this one (missingFrom..missingTo)
    Inserted, // a row that does not continue the chain: added by hand
};
struct AuditVerdict {
    AuditResult read; // whether the table could be read
    int rows = 0;     // rows read
    AuditBreak broken = AuditBreak::None;
    int brokenSeq = 0; // the first row where the chain breaks
    int missingFrom = 0, missingTo = 0;
    int lastSeq = 0;     // the last row of a whole chain and its hash, which a
    QByteArray lastHash; // data-protection officer may note to compare later
};
AuditVerdict verifyAudit(SQLHENV env, SQLHDBC dbc);

} // namespace db
