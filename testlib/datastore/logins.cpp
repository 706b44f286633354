// SEC: login read and password update.
#include "datastore.h"
#include "odbc.h"
#include "passwordhash.h"
#include "runstate.h"

int DoReadLogin(const QString& user, const QString& typedPassword, bool* upgrade)
{
    TestRunState& rs = runState();
    if (upgrade)
        *upgrade = false;
    if (!DoReviveConnection())
        return 0;
    int result = 0;
    {
        db::Statement stmt(rs.dbc);
        if (!stmt.valid()) {
            DoDbErrorBox(SQL_NULL_HSTMT);
        } else {
            db::TextParam name(user);
            db::LongTextColumn stored;
            if (!db::succeeded(db::prepare(stmt, "SELECT PASSWORD FROM SEC WHERE USERID = ?")) ||
                !db::succeeded(name.bind(stmt, 1, 50)) || !db::succeeded(db::execute(stmt)) ||
                !db::succeeded(stored.bind(stmt, 1))) {
                DoDbErrorBox(stmt);
            } else {
                const SQLRETURN rc = SQLFetch(stmt);
                if (db::fetched(rc)) {
                    QByteArray value = stored.value().toUtf8();
                    if (value.isEmpty()) {
                        result = 8;
                    } else {
                        result = passwordhash::matches(value, typedPassword) ? 1 : 8;
                        if (result == 1 && upgrade)
                            *upgrade = passwordhash::needsRehash(value);
                    }
                } else if (rc == SQL_NO_DATA) {
                    result = 9;
                } else {
                    DoDbErrorBox(stmt);
                }
            }
        }
    }
    db::commit(rs.env, rs.dbc);
    return result;
}

int DoUpdatePassword(const QString& user, const QString& newPassword)
{
    TestRunState& rs = runState();
    const QByteArray hashed = passwordhash::hash(newPassword);
    db::Statement stmt(rs.dbc);
    if (!stmt.valid())
        return DoDbErrorBox(SQL_NULL_HSTMT);
    db::TextParam value(QString::fromLatin1(hashed)), name(user);
    if (hashed.isEmpty() ||
        !db::succeeded(db::prepare(stmt, "UPDATE SEC SET PASSWORD = ? WHERE USERID = ?")) ||
        !db::succeeded(value.bind(stmt, 1, 255)) || !db::succeeded(name.bind(stmt, 2, 50)) ||
        !db::succeeded(db::execute(stmt)))
        return DoDbErrorBox(stmt);
    // An account that is gone by now has no password to change: that is no success.
    SQLLEN rows = 0;
    if (!db::succeeded(SQLRowCount(stmt, &rows)) || rows != 1)
        return DoDbErrorBox(stmt);
    db::commit(rs.env, rs.dbc);
    return 1;
}
