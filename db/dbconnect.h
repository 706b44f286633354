#pragma once
// Opening and closing a database connection through the ODBC driver manager: the one way
// the program, the installation tool, the tests and the benchmarks connect.

#include <QString>
#include <sql.h>
#include <sqlext.h>

namespace db {

// Allocates an environment and a connection into *env and *dbc and connects with the
// connection string; the driver's result (SQL_ERROR when a handle cannot be allocated). Our
// copy of the string and the driver's completed copy are wiped afterwards, since they may
// carry the password. After a failure the handles that were allocated stay so, for the
// caller to read the driver's diagnostic; closeConnection() frees them in any case.
SQLRETURN openConnection(const QString& connectionString, SQLHENV* env, SQLHDBC* dbc,
                         SQLUSMALLINT completion = SQL_DRIVER_NOPROMPT);

// Connects an allocated, unconnected connection handle; the strings are wiped as above.
SQLRETURN connectHandle(SQLHDBC dbc, const QString& connectionString,
                        SQLUSMALLINT completion = SQL_DRIVER_NOPROMPT);

// Disconnects, frees the connection and the environment (in that order) and sets both
// handles to null; handles that are null already are skipped.
void closeConnection(SQLHENV* env, SQLHDBC* dbc);

} // namespace db
