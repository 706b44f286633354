// The persistent counter of person IDs (table PERSONIDCOUNTER, one row, column LASTID).
// The counter is incremented and read back inside one transaction, update first, so two
// workstations sharing a database never receive the same ID.
#include "datastore.h"
#include "odbc.h"
#include "runstate.h"

int allocatePersonIdOn(SQLHENV env, SQLHDBC dbc, QString* failure)
{
    auto fail = [&](SQLHSTMT stmt) {
        if (failure)
            *failure = db::firstDiagnostic(env, dbc, stmt).message;
        return -1;
    };
    if (!db::succeeded(db::setAutoCommit(dbc, false)))
        return fail(SQL_NULL_HSTMT);

    int id = -1;
    {
        db::Statement update(dbc);
        SQLLEN rows = 0;
        if (!update.valid() ||
            !db::succeeded(
                db::execDirect(update, "UPDATE PERSONIDCOUNTER SET LASTID = LASTID + 1")) ||
            !db::succeeded(SQLRowCount(update, &rows)) || rows != 1) {
            fail(update.valid() ? update.handle() : SQL_NULL_HSTMT);
        } else {
            db::Statement read(dbc);
            db::IntColumn last;
            if (!read.valid() ||
                !db::succeeded(db::execDirect(read, "SELECT LASTID FROM PERSONIDCOUNTER")) ||
                !db::succeeded(last.bind(read, 1)) || !db::fetched(SQLFetch(read)) ||
                last.indicator == SQL_NULL_DATA)
                fail(read.valid() ? read.handle() : SQL_NULL_HSTMT);
            else
                id = last.value;
        }
    }
    if (id != -1 && !db::succeeded(db::commit(env, dbc)))
        id = fail(SQL_NULL_HSTMT);
    if (id == -1)
        db::rollback(env, dbc);
    db::setAutoCommit(dbc, true);
    return id;
}

int DoAllocatePersonId()
{
    const TestRunState& rs = runState();
    QString failure;
    const int id = allocatePersonIdOn(rs.env, rs.dbc, &failure);
    if (id == -1)
        showDbErrorText(failure);
    return id;
}
