#include "dbconnect.h"

#include <QByteArray>
#include <algorithm>
#include <iterator>

namespace db {

SQLRETURN openConnection(const QString& connectionString, SQLHENV* env, SQLHDBC* dbc,
                         SQLUSMALLINT completion)
{
    *env = SQL_NULL_HENV;
    *dbc = SQL_NULL_HDBC;
    if (SQLAllocEnv(env) != SQL_SUCCESS) {
        *env = SQL_NULL_HENV;
        return SQL_ERROR;
    }
    if (SQLAllocConnect(*env, dbc) != SQL_SUCCESS) {
        *dbc = SQL_NULL_HDBC;
        return SQL_ERROR;
    }
    return connectHandle(*dbc, connectionString, completion);
}

SQLRETURN connectHandle(SQLHDBC dbc, const QString& connectionString, SQLUSMALLINT completion)
{
    QByteArray text = connectionString.toUtf8();
    SQLCHAR out[2048] = {};
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                          static_cast<SQLSMALLINT>(text.size()), out, sizeof out,
                                          &outLength, completion);
    text.fill('\0');
    std::fill(std::begin(out), std::end(out), SQLCHAR(0));
    return rc;
}

void closeConnection(SQLHENV* env, SQLHDBC* dbc)
{
    if (*dbc != SQL_NULL_HDBC) {
        SQLDisconnect(*dbc);
        SQLFreeConnect(*dbc);
        *dbc = SQL_NULL_HDBC;
    }
    if (*env != SQL_NULL_HENV) {
        SQLFreeEnv(*env);
        *env = SQL_NULL_HENV;
    }
}

} // namespace db
