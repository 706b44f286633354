/*
 * Groups statements by switching automatic commit off, and joins a transaction already open
 * instead of nesting one. m_joined and m_open are never both true; with neither, no statement may
 * run.
 */
#include "transaction.h"

namespace db {

Transaction::Transaction(SQLHENV env, SQLHDBC dbc) : m_env(env), m_dbc(dbc)
{
    SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
    // If the attribute cannot be read, automatic commit is taken to be on.
    if (succeeded(
            SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &autoCommit, SQL_IS_UINTEGER, nullptr)) &&
        autoCommit == SQL_AUTOCOMMIT_OFF) {
        m_joined = true;
        return;
    }
    m_open = succeeded(setAutoCommit(dbc, false));
}

Transaction::~Transaction()
{
    if (m_open) {
        rollback(m_env, m_dbc);
        setAutoCommit(m_dbc, true);
    }
}

bool Transaction::finish(bool ok, Diagnostic* diagnostic)
{
    if (m_joined)
        return ok;
    if (!m_open) {
        // Automatic commit could not be switched off: nothing ran in a transaction.
        if (ok && diagnostic)
            *diagnostic = firstDiagnostic(m_env, m_dbc, SQL_NULL_HSTMT);
        return false;
    }
    if (ok && !fetched(commit(m_env, m_dbc))) {
        if (diagnostic)
            *diagnostic = firstDiagnostic(m_env, m_dbc, SQL_NULL_HSTMT);
        ok = false;
    }
    // Reached after a failed commit too.
    if (!ok)
        rollback(m_env, m_dbc);
    setAutoCommit(m_dbc, true);
    // Keeps the destructor from rolling back again.
    m_open = false;
    return ok;
}

} // namespace db
