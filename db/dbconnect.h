#pragma once
// Opening and closing a database connection through the ODBC driver manager: the one way
// the program, the installation tool, the tests and the benchmarks connect.

#include "connectionstring.h"

#include <QString>
#include <sql.h>
#include <sqlext.h>

struct InstallSettings;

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

// What came of connecting with the installation's settings: either a value the driver cannot
// carry (nothing was allocated or connected then), or the driver's result.
struct InstallConnectResult {
    ConnectionValue refused = ConnectionValue::None;
    SQLRETURN rc = SQL_ERROR;
    bool connected() const { return refused == ConnectionValue::None && SQL_SUCCEEDED(rc); }
};

// Opens the installation's connection: the template, user and password of `settings`, the
// database file `database` and the workgroup file `workgroup`. Refuses a value the settings'
// driver cannot carry before anything is allocated, formats the connection string (at most
// 2047 characters), opens it as openConnection() does and wipes the string.
InstallConnectResult openInstallConnection(const InstallSettings& settings, const QString& database,
                                           const QString& workgroup, SQLHENV* env, SQLHDBC* dbc,
                                           SQLUSMALLINT completion = SQL_DRIVER_NOPROMPT);

// The same for a connection handle that is allocated already and connected or not: after the
// values are found carried, the handle is disconnected and connected again.
InstallConnectResult reconnectInstallConnection(const InstallSettings& settings,
                                                const QString& database, const QString& workgroup,
                                                SQLHDBC dbc);

// Whether the driver's text of a refused connection is the server saying it has no room for
// another connection: PostgreSQL's max_connections, or the connection limit of the account
// or of the database, reached.
bool serverFull(const QString& driverText);

// What the user is told when a connection cannot be made again: `fullText` (in the caller's
// string table) when the server has no room for another connection, `brokenText` otherwise,
// then the driver's own words, when it gave any, for whoever mends the connection.
QString refusedConnectionText(const QString& driverText, const QString& fullText,
                              const QString& brokenText);

// Disconnects, frees the connection and the environment (in that order) and sets both
// handles to null; handles that are null already are skipped.
void closeConnection(SQLHENV* env, SQLHDBC* dbc);

} // namespace db
