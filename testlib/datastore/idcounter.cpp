// The persistent counter of person IDs (table PERSONIDCOUNTER, one row, column LASTID).
// The counter is incremented and read back inside one transaction, update first, so two
// workstations sharing a database never receive the same ID.
#include "datastore.h"
#include "odbc.h"
#include "runstate.h"

int DoAllocatePersonId()
{
    TestRunState& rs = runState();
    if (!db::succeeded(db::setAutoCommit(rs.dbc, false)))
        return DoDbErrorBox(SQL_NULL_HSTMT), -1;

    int id = -1;
    {
        db::Statement update(rs.dbc);
        if (!update.valid() ||
            !db::succeeded(db::execDirect(update, "UPDATE PERSONIDCOUNTER SET LASTID = LASTID + 1"))) {
            DoDbErrorBox(update.valid() ? update.handle() : SQL_NULL_HSTMT);
        } else {
            SQLLEN rows = 0;
            SQLRowCount(update, &rows);
            db::Statement read(rs.dbc);
            db::IntColumn last;
            if (rows != 1 || !read.valid() ||
                !db::succeeded(db::execDirect(read, "SELECT LASTID FROM PERSONIDCOUNTER")) ||
                !db::succeeded(last.bind(read, 1)) || !db::fetched(SQLFetch(read)) ||
                last.indicator == SQL_NULL_DATA) {
                DoDbErrorBox(read.valid() ? read.handle() : SQL_NULL_HSTMT);
            } else {
                id = last.value;
            }
        }
    }
    if (id != -1 && !db::succeeded(db::commit(rs.env, rs.dbc))) {
        DoDbErrorBox(SQL_NULL_HSTMT);
        id = -1;
    }
    if (id == -1)
        db::rollback(rs.env, rs.dbc);
    db::setAutoCommit(rs.dbc, true);
    return id;
}
