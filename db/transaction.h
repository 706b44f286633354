#pragma once
// A stretch of statements that commit together: the caller's transaction when the connection
// already has one (automatic commit off), else one of its own, begun here and ended by
// finish() (commit on success, rollback otherwise) or, unfinished, rolled back at the end of
// its scope. Automatic commit is switched back on afterwards.

#include "odbc.h"

namespace db {

class Transaction {
  public:
    Transaction(SQLHENV env, SQLHDBC dbc);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether statements may run: inside the caller's transaction or one of its own.
    bool valid() const { return m_joined || m_open; }
    // Whether the statements run inside the caller's transaction.
    bool joined() const { return m_joined; }
    // Ends a transaction of its own: commits when `ok`, else rolls back. Returns whether the
    // statements now stand (a failed commit counts as failure, its diagnostic in *diagnostic).
    // Inside the caller's transaction it only returns `ok`: the caller ends it.
    bool finish(bool ok, Diagnostic* diagnostic);

  private:
    SQLHENV m_env;
    SQLHDBC m_dbc;
    bool m_joined = false;
    bool m_open = false;
};

} // namespace db
