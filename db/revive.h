#pragma once
// A connection that the database server or the network has broken is connected again, on
// the same handles, before the next piece of work begins: a server restarted while a
// person answered does not cost the test, and the program goes on once the server is back.

#include <QString>
#include <sql.h>

namespace db {

// Whether the driver has found the connection broken, or the handle is not connected. A
// driver that cannot tell counts its connection as whole.
bool connectionDead(SQLHENV env, SQLHDBC dbc);

enum class Revival {
    Alive,    // the connection works (or its failure is not a broken link)
    Restored, // it was broken and is connected again
    Failed,   // it is broken and cannot be connected now; the driver's text says why
};

// Finds out whether the connection still reaches its database and, when it does not,
// connects the same handles again with the installation settings and the database files
// of `folder`. A connection that looks whole is tried with one small read first, since a
// server that went away while the connection was idle is found only by using it.
Revival reviveConnection(SQLHENV env, SQLHDBC dbc, const QString& folder, QString* failure);

} // namespace db
