#pragma once
// The test leaders' accounts in SEC as the installation tool manages them and the login reads
// them: active or disabled, the last login, the kind of stored password. No account is ever
// deleted, so the audit trail keeps naming its leader. Each change is written in one
// transaction with its audit row (audit.h): both stand or neither does.
//
// Needs the columns of this version (schemaupgrade.h).

#include "audit.h"
#include "odbc.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace db {

enum class PasswordKind { None, Plain, Argon2id };

struct Account {
    QString user;
    bool active = true;
    QString lastLogin; // ISO 8601 UTC; empty: never
    PasswordKind kind = PasswordKind::None;
};

struct AccountsResult {
    bool ok = false;
    Diagnostic diagnostic;
    QList<Account> accounts; // ordered by name
};
AccountsResult listAccounts(SQLHENV env, SQLHDBC dbc);

struct AccountLookup {
    bool ok = false; // the query ran
    Diagnostic diagnostic;
    bool found = false;
    Account account;
};
// The account of that name. The login refuses an account that is found but not active with
// the same answer as a wrong password.
AccountLookup readAccount(SQLHENV env, SQLHDBC dbc, const QString& user);

enum class AccountChange {
    Done,
    Unchanged,  // already so (enable of an active account, disable of a disabled one)
    Missing,    // no account of that name
    Exists,     // add: the name is taken
    LastActive, // disable: it is the only active account
    Failed,     // a statement failed: the diagnostic
};
struct AccountChangeResult {
    AccountChange outcome = AccountChange::Failed;
    Diagnostic diagnostic;
};

// Each writes the account's change and an audit row by `leader` (the action named in each)
// in one transaction, serialised with every other append to the audit trail, so two
// workstations cannot disable the last two active accounts at once.
// ADMIN_USER_ADDED: a new active account with the stored password form `passwordForm`.
AccountChangeResult addAccount(SQLHENV env, SQLHDBC dbc, const QString& user,
                               const QByteArray& passwordForm, const QString& leader);
// ADMIN_PASSWORD_RESET.
AccountChangeResult resetPassword(SQLHENV env, SQLHDBC dbc, const QString& user,
                                  const QByteArray& passwordForm, const QString& leader);
// ADMIN_USER_DISABLED / ADMIN_USER_ENABLED. The last active account is never disabled.
AccountChangeResult setAccountActive(SQLHENV env, SQLHDBC dbc, const QString& user, bool active,
                                     const QString& leader);

// Sets LASTLOGIN of the account to now (UTC), in the caller's transaction when there is one.
AuditResult recordLogin(SQLHENV env, SQLHDBC dbc, const QString& user);

// Whether the account may log in, asked by the login once the password matched: not when it
// is disabled. A database of the earlier version, without the column, disables no one.
struct ActiveCheck {
    bool ok = false; // the question could be answered; else the diagnostic
    bool active = true;
    Diagnostic diagnostic;
};
ActiveCheck accountActive(SQLHENV env, SQLHDBC dbc, const QString& user);

} // namespace db
