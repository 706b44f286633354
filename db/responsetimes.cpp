/*
 * Stores, reads and deletes the response times of tests, one RESPONSETIMES row for each timed
 * item. An item without a time gets no row and comes back as -1, the value a fresh ResponseTimes
 * holds. The functions that change rows do not commit, so the transaction is the caller's to
 * finish. Those that take a diagnostic fill it only on failure, while the statement it is read
 * from still exists.
 */
#include "responsetimes.h"

#include <algorithm>

namespace db {

// The key allows one row per item of a test, so storing the same test twice fails unless its rows
// were deleted before.
QString responseTimesTableStatement()
{
    return QStringLiteral("CREATE TABLE RESPONSETIMES (PERSONALDATA_ID INTEGER NOT NULL, "
                          "TESTNUMBER INTEGER NOT NULL, ITEM INTEGER NOT NULL, "
                          "MILLISECONDS INTEGER NOT NULL, CHANGES INTEGER NOT NULL, "
                          "PRIMARY KEY (PERSONALDATA_ID, TESTNUMBER, ITEM))");
}

bool hasResponseTimesTable(SQLHDBC dbc)
{
    // The condition selects no rows, but the engine must still find the table and all three
    // columns, so a missing one fails the execution. Any other failure also reads as no table.
    Statement stmt(dbc);
    const SQLRETURN rc =
        stmt.valid() ? execDirect(stmt, QStringLiteral("SELECT ITEM, MILLISECONDS, CHANGES FROM "
                                                       "RESPONSETIMES WHERE 1 = 0"))
                     : SQL_ERROR;
    return fetched(rc) || rc == SQL_NO_DATA;
}

bool insertResponseTimes(SQLHENV env, SQLHDBC dbc, int personId, int testNumber,
                         const ResponseTimes& times, Diagnostic* diagnostic)
{
    // With nothing to store the database is not touched, so this succeeds even where the table
    // does not exist.
    if (times.empty())
        return true;
    Statement stmt(dbc);
    IntParam person(personId), test(testNumber), item, milliseconds, changes;
    bool ok = stmt.valid() &&
              succeeded(prepare(stmt, QStringLiteral("INSERT INTO RESPONSETIMES "
                                                     "(PERSONALDATA_ID, TESTNUMBER, ITEM, "
                                                     "MILLISECONDS, CHANGES) VALUES "
                                                     "(?,?,?,?,?)"))) &&
              succeeded(person.bind(stmt, 1)) && succeeded(test.bind(stmt, 2)) &&
              succeeded(item.bind(stmt, 3)) && succeeded(milliseconds.bind(stmt, 4)) &&
              succeeded(changes.bind(stmt, 5));
    // The statement is prepared and bound once; each execution sends what the bound parameters
    // hold at that moment. With times for items 1 and 3 it runs twice. The first failure ends the
    // loop, and rows already inserted are left for the caller to roll back.
    for (int i = 1; ok && i <= kItemCount; ++i) {
        const ItemTime& t = times.items[size_t(i)];
        if (!t.timed())
            continue;
        item.value = i;
        milliseconds.value = t.milliseconds;
        changes.value = t.changes;
        ok = succeeded(execute(stmt));
    }
    if (!ok && diagnostic)
        *diagnostic = firstDiagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
    return ok;
}

bool readResponseTimes(SQLHENV env, SQLHDBC dbc, int personId, int testNumber, ResponseTimes* times,
                       Diagnostic* diagnostic)
{
    *times = ResponseTimes();
    Statement stmt(dbc);
    const QString sql = QStringLiteral("SELECT ITEM, MILLISECONDS, CHANGES FROM RESPONSETIMES "
                                       "WHERE PERSONALDATA_ID = %1 AND TESTNUMBER = %2")
                            .arg(personId)
                            .arg(testNumber);
    IntColumn item, milliseconds, changes;
    bool ok = stmt.valid() && succeeded(execDirect(stmt, sql)) && succeeded(item.bind(stmt, 1)) &&
              succeeded(milliseconds.bind(stmt, 2)) && succeeded(changes.bind(stmt, 3));
    SQLRETURN rc = SQL_NO_DATA;
    // The loop ends on the last row or on an error, and rc tells which: only SQL_NO_DATA means
    // that all rows were read.
    while (ok && fetched(rc = SQLFetch(stmt))) {
        const int i = item.get();
        // The item becomes an array index, so it must lie in 1 to 175; a NULL item reads as 0 and
        // is skipped too. A row (12, 850, -2) is kept as 850 ms with 0 changes, a row (200, 850,
        // 1) is passed over.
        if (i < 1 || i > kItemCount || milliseconds.get() < 0)
            continue;
        times->items[size_t(i)] = {milliseconds.get(), std::max(0, changes.get())};
    }
    ok = ok && rc == SQL_NO_DATA;
    // Times read before an error are dropped, so the caller never sees part of a test. A test
    // without rows is no failure: it gives true and empty times.
    if (!ok) {
        if (diagnostic)
            *diagnostic = firstDiagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
        *times = ResponseTimes();
    }
    return ok;
}

bool deleteResponseTimes(SQLHENV env, SQLHDBC dbc, int personId, Diagnostic* diagnostic)
{
    Statement stmt(dbc);
    const SQLRETURN rc =
        stmt.valid()
            ? execDirect(stmt,
                         QStringLiteral("DELETE FROM RESPONSETIMES WHERE PERSONALDATA_ID = %1")
                             .arg(personId))
            : SQL_ERROR;
    // SQL_NO_DATA means the person had no times, which is as good as deleted. The rows of all the
    // person's tests go, whatever their number.
    const bool ok = succeeded(rc) || rc == SQL_NO_DATA;
    if (!ok && diagnostic)
        *diagnostic = firstDiagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
    return ok;
}

} // namespace db
