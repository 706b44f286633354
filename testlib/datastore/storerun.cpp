// Storing a completed run. The person row and the answer row are written in one
// transaction: either both stand or neither does, so the register never lists a person
// whose answers were lost.
#include "datastore.h"
#include "odbc.h"
#include "runstate.h"

bool preparePersonInsert();
bool insertPersonRow();
bool insertAnswerRow();

int DoStoreCompletedRun()
{
    TestRunState& rs = runState();
    // A server restarted while the person answered costs nothing: the connection is made
    // again before the run is stored.
    if (!DoReviveConnection() || !preparePersonInsert()) {
        rs.person.ID = 0;
        return 0;
    }
    if (!db::succeeded(db::setAutoCommit(rs.dbc, false))) {
        DoDbErrorBox(SQL_NULL_HSTMT);
        return 0;
    }
    bool ok = insertPersonRow() && insertAnswerRow();
    if (ok && !db::succeeded(db::commit(rs.env, rs.dbc))) {
        DoDbErrorBox(SQL_NULL_HSTMT);
        ok = false;
    }
    if (!ok)
        db::rollback(rs.env, rs.dbc);
    db::setAutoCommit(rs.dbc, true);
    if (!ok) {
        rs.person.ID = 0;
        rs.personId = 0;
    }
    return ok ? 1 : 0;
}
