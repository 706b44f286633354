#pragma once
// What a statement gives back, shared by the program's statements and the test library's
// record access: none of them shows anything, each returns its result with the driver's
// diagnostic, and the screen or dialog that called shows it.

#include "odbc.h"

#include <QString>
#include <sql.h>

// A connection: one environment and one connection handle.
struct DbConnection {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
};

// A statement's result (1 or true for success, 0 for failure; some routines add codes of
// their own) and, when it failed with something to tell, the text of the box its caller
// shows: the driver's first diagnostic message (empty when the driver has none), or the
// caller's own words for a connection refused before the driver was asked.
struct DbResult {
    int value = 1;
    bool hasMessage = false;
    QString message{};
    bool noPersonId = false; // no person ID could be allocated: the person cannot be stored
    bool ok() const { return value != 0; }
};

// A failure with the driver's first diagnostic for the statement (or, with none, the
// connection).
inline DbResult dbFailure(const DbConnection& connection, SQLHSTMT stmt)
{
    return {0, true, db::firstDiagnostic(connection.env, connection.dbc, stmt).message};
}
