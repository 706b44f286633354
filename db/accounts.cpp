/*
 * Reads and changes the rows of table SEC through two helpers: one runs a select and turns each
 * row into an Account, the other runs one insert or update and counts the rows it touched. Adding
 * an account, resetting a password and switching an account on or off pass their work as a lambda
 * to inTransaction(), which has already appended the audit row when the lambda runs. What these
 * lambdas check about existing accounts is therefore read under the audit trail's lock. Recording
 * a login uses a transaction but writes no audit row.
 */
#include "accounts.h"

#include "passwordhash.h"
#include "schemaupgrade.h"
#include "transaction.h"

#include <QDateTime>

namespace db {

namespace {

constexpr int kUserColumn = 64;

// Judges the stored form alone and checks no password. Empty is tested first, since whatever is
// not in the hashed form counts as Plain.
PasswordKind kindOf(const QByteArray& stored)
{
    if (stored.isEmpty())
        return PasswordKind::None;
    return passwordhash::isHashedForm(stored) ? PasswordKind::Argon2id : PasswordKind::Plain;
}

// Reads the accounts the statement selects (USERID, ACTIVE, LASTLOGIN, PASSWORD).
template <class Bind>
bool readAccounts(SQLHENV env, SQLHDBC dbc, const char* sql, Bind&& bindParameters,
                  QList<Account>* out, Diagnostic* diagnostic)
{
    Statement stmt(dbc);
    TextColumn user, last;
    IntColumn active;
    LongTextColumn password;
    // The order matters: parameters are bound before the execution that reads them, and columns
    // before the first SQLFetch, which fills them. The chain stops at the first failure, so the
    // diagnostic taken below belongs to that step.
    bool ok = stmt.valid() && succeeded(prepare(stmt, QString::fromLatin1(sql))) &&
              bindParameters(stmt) && fetched(execute(stmt)) && succeeded(user.bind(stmt, 1)) &&
              succeeded(active.bind(stmt, 2)) && succeeded(last.bind(stmt, 3)) &&
              succeeded(password.bind(stmt, 4));
    SQLRETURN rc = SQL_ERROR;
    while (ok && fetched(rc = SQLFetch(stmt))) {
        Account a;
        a.user = user.value(kUserColumn);
        // A NULL in ACTIVE counts as active; only a stored 0 disables the account.
        a.active = active.indicator == SQL_NULL_DATA || active.value != 0;
        a.lastLogin = last.value();
        a.kind = kindOf(password.bytes());
        out->append(a);
    }
    // Only SQL_NO_DATA means that the whole result was read. After a fetch error the rows read so
    // far stay in *out, so the list counts only when this returns true.
    if (ok && rc == SQL_NO_DATA)
        return true;
    *diagnostic = firstDiagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
    return false;
}

// Runs one prepared change whose parameters `bind` binds; the number of rows it touched.
template <class Bind>
bool change(SQLHENV env, SQLHDBC dbc, const char* sql, Bind&& bind, Diagnostic* diagnostic,
            SQLLEN* rows = nullptr)
{
    Statement stmt(dbc);
    SQLLEN touched = 0;
    if (stmt.valid() && succeeded(prepare(stmt, QString::fromLatin1(sql))) && bind(stmt) &&
        fetched(execute(stmt)) && succeeded(SQLRowCount(stmt, &touched))) {
        if (rows)
            *rows = touched;
        return true;
    }
    *diagnostic = firstDiagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
    return false;
}

// The account changes share one frame: in a transaction, the audit row first (which takes
// the audit trail's lock and so orders the changes of all workstations), then `body`, which
// decides the outcome; anything but Done is rolled back, audit row included.
template <class Body>
AccountChangeResult inTransaction(SQLHENV env, SQLHDBC dbc, const AuditEntry& entry, Body&& body)
{
    AccountChangeResult result;
    Transaction transaction(env, dbc);
    if (!transaction.valid()) {
        result.diagnostic = firstDiagnostic(env, dbc, SQL_NULL_HSTMT);
        return result;
    }
    // appendAudit() opens a Transaction too, but joins the one already open here, so its row stays
    // uncommitted until finish() below.
    const AuditResult row = appendAudit(env, dbc, entry);
    if (!row.ok) {
        result.diagnostic = row.diagnostic;
        transaction.finish(false, nullptr);
        return result;
    }
    result.outcome = body(&result.diagnostic);
    const bool done = result.outcome == AccountChange::Done;
    // A failed commit turns Done into Failed. Another outcome, such as Exists, stands whatever the
    // rollback returns, because it already says why nothing was changed.
    if (!transaction.finish(done, &result.diagnostic) && done)
        result.outcome = AccountChange::Failed;
    return result;
}

AccountLookup lookUp(SQLHENV env, SQLHDBC dbc, const QString& user)
{
    AccountLookup lookup;
    QList<Account> found;
    TextParam name(user);
    lookup.ok = readAccounts(
        env, dbc, "SELECT USERID, ACTIVE, LASTLOGIN, PASSWORD FROM SEC WHERE USERID = ?",
        [&](SQLHSTMT stmt) { return succeeded(name.bind(stmt, 1, kUserColumn)); }, &found,
        &lookup.diagnostic);
    lookup.found = lookup.ok && !found.isEmpty();
    if (lookup.found)
        lookup.account = found.first();
    return lookup;
}

} // namespace

AccountsResult listAccounts(SQLHENV env, SQLHDBC dbc)
{
    AccountsResult result;
    result.ok = readAccounts(
        env, dbc, "SELECT USERID, ACTIVE, LASTLOGIN, PASSWORD FROM SEC ORDER BY USERID",
        [](SQLHSTMT) { return true; }, &result.accounts, &result.diagnostic);
    return result;
}

AccountLookup readAccount(SQLHENV env, SQLHDBC dbc, const QString& user)
{
    return lookUp(env, dbc, user);
}

AccountChangeResult addAccount(SQLHENV env, SQLHDBC dbc, const QString& user,
                               const QByteArray& passwordForm, const QString& leader)
{
    const AuditEntry entry{leader, AuditAction::AdminUserAdded, 0, user};
    return inTransaction(env, dbc, entry, [&](Diagnostic* diagnostic) {
        // Looked up after the audit append: of two workstations adding the same name, the second
        // waits for the first to commit, then finds its row and gets Exists.
        const AccountLookup existing = lookUp(env, dbc, user);
        if (!existing.ok) {
            *diagnostic = existing.diagnostic;
            return AccountChange::Failed;
        }
        if (existing.found)
            return AccountChange::Exists;
        // ODBC reads bound parameters when the statement executes, so these objects are declared
        // outside the binding lambda and outlast the call to change().
        TextParam name(user), value(QString::fromLatin1(passwordForm));
        return change(
                   env, dbc, "INSERT INTO SEC (USERID, PASSWORD, ACTIVE) VALUES (?, ?, 1)",
                   [&](SQLHSTMT stmt) {
                       return succeeded(name.bind(stmt, 1, kUserColumn)) &&
                              succeeded(value.bind(stmt, 2, 255));
                   },
                   diagnostic)
                   ? AccountChange::Done
                   : AccountChange::Failed;
    });
}

AccountChangeResult resetPassword(SQLHENV env, SQLHDBC dbc, const QString& user,
                                  const QByteArray& passwordForm, const QString& leader)
{
    const AuditEntry entry{leader, AuditAction::AdminPasswordReset, 0, user};
    return inTransaction(env, dbc, entry, [&](Diagnostic* diagnostic) {
        TextParam value(QString::fromLatin1(passwordForm)), name(user);
        SQLLEN rows = 0;
        if (!change(
                env, dbc, "UPDATE SEC SET PASSWORD = ? WHERE USERID = ?",
                [&](SQLHSTMT stmt) {
                    return succeeded(value.bind(stmt, 1, 255)) &&
                           succeeded(name.bind(stmt, 2, kUserColumn));
                },
                diagnostic, &rows))
            return AccountChange::Failed;
        // Any count other than 1 is reported as Missing, and as that is not Done, the audit row is
        // rolled back with it.
        return rows == 1 ? AccountChange::Done : AccountChange::Missing;
    });
}

AccountChangeResult setAccountActive(SQLHENV env, SQLHDBC dbc, const QString& user, bool active,
                                     const QString& leader)
{
    const AuditEntry entry{
        leader, active ? AuditAction::AdminUserEnabled : AuditAction::AdminUserDisabled, 0, user};
    return inTransaction(env, dbc, entry, [&](Diagnostic* diagnostic) {
        // One pass over the full list gives both the account itself and the number of other active
        // ones.
        AccountsResult all = listAccounts(env, dbc);
        if (!all.ok) {
            *diagnostic = all.diagnostic;
            return AccountChange::Failed;
        }
        int activeOthers = 0;
        const Account* account = nullptr;
        for (const Account& a : all.accounts) {
            if (a.user == user)
                account = &a;
            else if (a.active)
                ++activeOthers;
        }
        if (!account)
            return AccountChange::Missing;
        // Tested before the rule on the last active account, so disabling an account that is
        // already disabled gives Unchanged even when no other is active.
        if (account->active == active)
            return AccountChange::Unchanged;
        // With A and B active, disabling A counts activeOthers = 1 and goes ahead; disabling B
        // afterwards counts 0 and is refused. Enabling cannot lower the number of active accounts,
        // so it skips this rule.
        if (!active && activeOthers == 0)
            return AccountChange::LastActive;
        TextParam name(user);
        IntParam value(active ? 1 : 0);
        return change(
                   env, dbc, "UPDATE SEC SET ACTIVE = ? WHERE USERID = ?",
                   [&](SQLHSTMT stmt) {
                       return succeeded(value.bind(stmt, 1)) &&
                              succeeded(name.bind(stmt, 2, kUserColumn));
                   },
                   diagnostic)
                   ? AccountChange::Done
                   : AccountChange::Failed;
    });
}

AuditResult recordLogin(SQLHENV env, SQLHDBC dbc, const QString& user)
{
    AuditResult result;
    Transaction transaction(env, dbc);
    if (!transaction.valid()) {
        result.diagnostic = firstDiagnostic(env, dbc, SQL_NULL_HSTMT);
        return result;
    }
    // A UTC time in this form, such as 2025-02-01T09:30:00Z, has 20 characters and fits the 32
    // bound below.
    TextParam when(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)), name(user);
    const bool ok = change(
        env, dbc, "UPDATE SEC SET LASTLOGIN = ? WHERE USERID = ?",
        [&](SQLHSTMT stmt) {
            return succeeded(when.bind(stmt, 1, 32)) && succeeded(name.bind(stmt, 2, kUserColumn));
        },
        &result.diagnostic);
    // The update's outcome decides between commit and rollback, and the answer of finish() becomes
    // ok, so a failed commit is reported too.
    result.ok = transaction.finish(ok, &result.diagnostic);
    return result;
}

ActiveCheck accountActive(SQLHENV env, SQLHDBC dbc, const QString& user)
{
    ActiveCheck check;
    const AccountLookup lookup = lookUp(env, dbc, user);
    if (lookup.ok) {
        check.ok = true;
        check.active = !lookup.found || lookup.account.active;
    } else if (!hasAccountColumns(dbc)) {
        // The lookup names ACTIVE and LASTLOGIN, so it fails on a database without them. Asking
        // for the columns tells that case from a real error, and `active` keeps its default of
        // true.
        check.ok = true;
    } else {
        check.diagnostic = lookup.diagnostic;
    }
    return check;
}

} // namespace db
