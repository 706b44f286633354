// SEC: login read and password update.
#include "accounts.h"
#include "datastore.h"
#include "odbc.h"
#include "passwordhash.h"

namespace {

// The user's PASSWORD into *stored: code 1 a row, 9 no such user, 0 failed. The commit is
// the caller's.
DbResult selectStoredPassword(const DbConnection& c, const QString& user, QByteArray* stored)
{
    db::Statement stmt(c.dbc);
    if (!stmt.valid())
        return dbFailure(c, SQL_NULL_HSTMT);
    db::TextParam name(user);
    db::LongTextColumn column;
    if (!db::succeeded(db::prepare(stmt, "SELECT PASSWORD FROM SEC WHERE USERID = ?")) ||
        !db::succeeded(name.bind(stmt, 1, 50)) || !db::succeeded(db::execute(stmt)) ||
        !db::succeeded(column.bind(stmt, 1)))
        return dbFailure(c, stmt);
    const SQLRETURN rc = SQLFetch(stmt);
    if (db::fetched(rc)) {
        *stored = column.value().toUtf8();
        return DbResult{1};
    }
    if (rc == SQL_NO_DATA)
        return DbResult{9};
    return dbFailure(c, stmt);
}

// The typed password against the stored form: 1 it matches, 8 it does not or none is
// stored. On 1, *upgrade tells whether the stored form wants a fresh hash.
int comparePassword(const QByteArray& stored, const QString& typedPassword, bool* upgrade)
{
    if (stored.isEmpty() || !passwordhash::matches(stored, typedPassword))
        return 8;
    if (upgrade)
        *upgrade = passwordhash::needsRehash(stored);
    return 1;
}

// A refused login (code 8 or 9) as its LOGIN_REFUSED row records it, with the name as given
// and why; a row that cannot be written adds its failure to the refusal.
DbResult refused(const DbConnection& c, int code, const QString& user, const char* reason)
{
    const DbResult row =
        appendAuditRow(c, db::AuditAction::LoginRefused, 0, QString::fromUtf8(reason), user);
    return row.hasMessage ? DbResult{code, true, row.message} : DbResult{code};
}

} // namespace

DbResult readLogin(const DbConnection& c, const QString& user, const QString& typedPassword,
                   bool* upgrade)
{
    if (upgrade)
        *upgrade = false;
    if (DbResult revived = reviveRunConnection(c); revived.hasMessage)
        return revived;
    QByteArray stored;
    DbResult result = selectStoredPassword(c, user, &stored);
    db::commit(c.env, c.dbc);
    if (result.value == 9)
        return refused(c, 9, user, "ukendt navn");
    if (result.value == 1)
        result.value = comparePassword(stored, typedPassword, upgrade);
    if (result.value == 8)
        return refused(c, 8, user, "forkert adgangskode");
    if (result.value != 1)
        return result;
    // A disabled account is refused as a wrong password is, so that a name cannot be probed.
    const db::ActiveCheck active = db::accountActive(c.env, c.dbc, user);
    db::commit(c.env, c.dbc);
    if (!active.ok)
        return DbResult{0, true, active.diagnostic.message};
    if (!active.active) {
        if (upgrade)
            *upgrade = false;
        return refused(c, 8, user, "deaktiveret");
    }
    return result;
}

DbResult recordLoggedIn(const DbConnection& c, const QString& user)
{
    DbResult row = appendAuditRow(c, db::AuditAction::Login, 0, {}, user);
    if (row.hasMessage)
        return row;
    setLoggedInLeader(user);
    // The last login, which "kestrin-admin users list" shows; a database of the earlier
    // version has no place for it.
    db::recordLogin(c.env, c.dbc, user);
    return row;
}

DbResult updatePassword(const DbConnection& c, const QString& user, const QString& newPassword)
{
    const QByteArray hashed = passwordhash::hash(newPassword);
    db::Statement stmt(c.dbc);
    if (!stmt.valid())
        return dbFailure(c, SQL_NULL_HSTMT);
    db::TextParam value(QString::fromLatin1(hashed)), name(user);
    if (hashed.isEmpty() ||
        !db::succeeded(db::prepare(stmt, "UPDATE SEC SET PASSWORD = ? WHERE USERID = ?")) ||
        !db::succeeded(value.bind(stmt, 1, 255)) || !db::succeeded(name.bind(stmt, 2, 50)) ||
        !db::succeeded(db::execute(stmt)))
        return dbFailure(c, stmt);
    // An account that is gone by now has no password to change: that is no success.
    SQLLEN rows = 0;
    if (!db::succeeded(SQLRowCount(stmt, &rows)) || rows != 1)
        return dbFailure(c, stmt);
    db::commit(c.env, c.dbc);
    return DbResult{1};
}
