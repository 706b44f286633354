// The persistent counter of person IDs (table PERSONIDCOUNTER, one row, column LASTID).
// The counter is incremented and read back inside one transaction, update first, so two
// workstations sharing a database never receive the same ID.
#include "datastore.h"
#include "odbc.h"

namespace {

// The increment and the read-back on a connection in manual commit: the new ID, or the
// failure.
DbResult incrementCounter(const DbConnection& c)
{
    db::Statement update(c.dbc);
    SQLLEN rows = 0;
    if (!update.valid() ||
        !db::succeeded(db::execDirect(update, "UPDATE PERSONIDCOUNTER SET LASTID = LASTID + 1")) ||
        !db::succeeded(SQLRowCount(update, &rows)) || rows != 1)
        return dbFailure(c, update.valid() ? update.handle() : SQL_NULL_HSTMT);
    db::Statement read(c.dbc);
    db::IntColumn last;
    if (!read.valid() ||
        !db::succeeded(db::execDirect(read, "SELECT LASTID FROM PERSONIDCOUNTER")) ||
        !db::succeeded(last.bind(read, 1)) || !db::fetched(SQLFetch(read)) ||
        last.indicator == SQL_NULL_DATA)
        return dbFailure(c, read.valid() ? read.handle() : SQL_NULL_HSTMT);
    return DbResult{last.value};
}

} // namespace

DbResult allocatePersonId(const DbConnection& c)
{
    if (!db::succeeded(db::setAutoCommit(c.dbc, false))) {
        DbResult failed = dbFailure(c, SQL_NULL_HSTMT);
        failed.value = -1;
        return failed;
    }
    DbResult result = incrementCounter(c);
    if (!result.hasMessage && !db::succeeded(db::commit(c.env, c.dbc)))
        result = dbFailure(c, SQL_NULL_HSTMT);
    if (result.hasMessage) {
        result.value = -1;
        db::rollback(c.env, c.dbc);
    }
    db::setAutoCommit(c.dbc, true);
    return result;
}
