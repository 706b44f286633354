// The program's statements on PERSONALDATA and PASECDATA: the register list, reading one
// person, and the two deletes of a removal.
#include "database.h"
#include "odbc.h"
#include "personorder.h"
#include "personrow.h"
#include "programaudit.h"
#include "pstrings.h"
#include "responsetimes.h"
#include "schemaupgrade.h"
#include "transaction.h"

#include <QList>

// A column name cannot be a statement parameter, so it goes into the SQL as text. Only these fixed
// names can get there; an unknown code sorts by ID.
static const char* sortColumnName(int code)
{
    switch (code) {
    case SortName:
        return "NAME";
    case SortPlace:
        return "SZID";
    case SortDate:
        return "PDDATE";
    case SortSex:
        return "SEX";
    case SortAge:
        return "AGE";
    case SortLeader:
        return "TESTLEADER";
    case SortOther:
        return "OTHER";
    default:
        return "ID";
    }
}

QString listQuery(int sortColumn, bool descending)
{
    return QStringLiteral("SELECT ID, NAME, SZID, PDDATE, SEX, AGE, TESTLEADER, OTHER FROM "
                          "PERSONALDATA ORDER BY ") +
           QLatin1String(sortColumnName(sortColumn)) +
           (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

// The numbers are the places in the SELECT lists of listQuery() and listPageQuery(), which share
// their first eight columns; change all three together. The ninth column of a page, the sort key,
// stays unbound for readSortKey(). The driver writes into this object's members at each fetch, so
// it must live as long as the fetching.
void PersonListColumns::bind(SQLHSTMT stmt)
{
    id.bind(stmt, 1);
    name.bind(stmt, 2);
    szid.bind(stmt, 3);
    date.bind(stmt, 4);
    sex.bind(stmt, 5);
    age.bind(stmt, 6);
    testleader.bind(stmt, 7);
    other.bind(stmt, 8);
}

PersonListRow PersonListColumns::row() const
{
    PersonListRow r;
    r.id = id.get();
    r.name = name.value();
    r.szid = szid.value();
    // For a NULL date the buffer holds nothing that belongs to this row, so it is not read and the
    // new row keeps its initial date fields.
    if (date.indicator != SQL_NULL_DATA) {
        r.day = date.value.day;
        r.month = date.value.month;
        r.year = date.value.year;
    }
    r.sex = sex.get();
    r.age = age.get();
    r.testleader = testleader.value();
    r.other = other.value();
    return r;
}

DbResult DoListPersons(const DbConnection& connection, const PersonListSink& list, int sortColumn,
                       bool descending)
{
    db::Statement stmt(connection.dbc);
    if (!stmt.valid())
        return dbFailure(connection, SQL_NULL_HSTMT);
    // A failed execution is reported once; fetching from the failed statement would only add
    // a second box ("Function sequence error") to the driver's real cause.
    if (!db::succeeded(db::execDirect(stmt, listQuery(sortColumn, descending))))
        return dbFailure(connection, stmt);

    PersonListColumns columns;
    columns.bind(stmt);

    DbResult result;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!db::fetched(rc)) {
            result = dbFailure(connection, stmt);
            break;
        }
        const PersonListRow row = columns.row();
        // A sink that returns false ends the reading after the row it was just given; the value 0
        // tells this without a driver error being collected.
        if (!list(row)) {
            result.value = 0;
            break;
        }
    }
    SQLCloseCursor(stmt);
    return result;
}

// Pages are found by comparing with the last row read, not by counting an offset, so rows removed
// from the list earlier do not shift the next page. With ID as the key, descending, a later page
// of 500 reads: WHERE ID < the cursor's key, ORDER BY ID DESC LIMIT 500.
QString listPageQuery(int sortColumn, bool descending, PageStep step, int rows, bool postgres)
{
    const db::PersonOrderKey key =
        db::personOrderKey(QLatin1String(sortColumnName(sortColumn)), postgres);
    const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    const QString after = descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
    QString sql = QStringLiteral("SELECT ID, NAME, SZID, PDDATE, SEX, AGE, TESTLEADER, OTHER, ") +
                  key.expression + QStringLiteral(" FROM PERSONALDATA");
    // The ID settles the order among equal keys. Without it they could come in a different order
    // at each query, and a page that starts after the last ID would skip or repeat rows. It runs
    // in the key's direction because both comparisons use the same operator.
    QString order = key.expression == u"ID"
                        ? QStringLiteral("ID") + direction
                        : key.expression + direction + QStringLiteral(", ID") + direction;
    switch (step) {
    case PageStep::First:
        break;
    // The rest of the rows that share the cursor's key. The key is constant here, so the ID alone
    // orders them; AfterKey then compares strictly, so that these rows are not read twice.
    case PageStep::SameKey:
        sql += QStringLiteral(" WHERE ") + key.expression + QStringLiteral(" = ") +
               key.placeholder + QStringLiteral(" AND ID") + after + QStringLiteral("?");
        order = QStringLiteral("ID") + direction;
        break;
    case PageStep::AfterKey:
        sql += QStringLiteral(" WHERE ") + key.expression + after + key.placeholder;
        break;
    }
    return sql + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ") +
           QString::number(rows);
}

namespace {

// The sort key of the fetched row (the ninth column), of any length.
bool readSortKey(SQLHSTMT stmt, QByteArray& key)
{
    // The caller uses one buffer for all rows, and the pieces below are appended to it.
    key.clear();
    char part[256];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, 9, SQL_C_CHAR, part, sizeof part, &indicator);
        if (rc == SQL_NO_DATA || indicator == SQL_NULL_DATA)
            return true;
        if (!db::fetched(rc))
            return false;
        // One byte of the buffer goes to the terminating zero, so a piece holds at most 255. The
        // indicator tells what was left before the call: a key of 600 bytes reports 600, 345 and
        // 90, and 255, 255 and 90 bytes are appended. The last piece comes with SQL_SUCCESS, a cut
        // one with a warning, which keeps the loop going.
        const SQLLEN whole = static_cast<SQLLEN>(sizeof part) - 1;
        key.append(part, indicator == SQL_NO_TOTAL || indicator > whole ? whole : indicator);
        if (rc == SQL_SUCCESS)
            return true;
    }
}

// One step of a page: its rows into `list`, the cursor moved to each; `read` counts them.
DbResult readPageStep(const DbConnection& connection, const PersonListSink& list,
                      const QString& sql, PageStep step, db::OrderKeyKind kind,
                      PersonListCursor& cursor, int& read)
{
    read = 0;
    db::Statement stmt(connection.dbc);
    if (!stmt.valid())
        return dbFailure(connection, SQL_NULL_HSTMT);
    if (!db::succeeded(db::prepare(stmt, sql)))
        return dbFailure(connection, stmt);
    // The cursor's key as its own type; then, for the rows with that key, the ID.
    db::TextParam textKey;
    db::IntParam intKey(cursor.key.toInt()), id(cursor.id);
    textKey.utf8 = cursor.key;
    // The parameters follow the question marks of listPageQuery(): none for the first page, the
    // key for AfterKey, the key and then the ID for SameKey. The step given here must therefore be
    // the one the SQL was built for.
    if (step != PageStep::First) {
        const SQLRETURN rc = kind == db::OrderKeyKind::Integer
                                 ? intKey.bind(stmt, 1)
                                 : textKey.bind(stmt, 1, static_cast<SQLULEN>(255));
        if (!db::succeeded(rc) || (step == PageStep::SameKey && !db::succeeded(id.bind(stmt, 2))))
            return dbFailure(connection, stmt);
    }
    if (!db::succeeded(db::execute(stmt)))
        return dbFailure(connection, stmt);

    PersonListColumns columns;
    columns.bind(stmt);
    DbResult result;
    QByteArray key;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        // SQLGetData reads from the current row, so the key has to be taken before the next fetch.
        if (!db::fetched(rc) || !readSortKey(stmt, key)) {
            result = dbFailure(connection, stmt);
            break;
        }
        const PersonListRow row = columns.row();
        // The cursor moves before the sink is asked, so a row at which the sink stops counts as
        // read and the next page begins after it.
        cursor = {true, key, row.id};
        ++read;
        if (!list(row)) {
            result.value = 0;
            break;
        }
    }
    SQLCloseCursor(stmt);
    return result;
}

} // namespace

// Reads up to `rows` rows after the cursor, in one or two queries. `more` is set when the page
// came out full, which only means that there may be another row: a register of exactly 100 rows
// fills a first page of 100, and the next read finds nothing and clears it.
DbResult DoListPersonsPage(const DbConnection& connection, const PersonListSink& list,
                           int sortColumn, bool descending, PersonListCursor& cursor, int rows,
                           bool* more)
{
    const bool postgres = db::isPostgres(connection.dbc);
    const db::PersonOrderKey key =
        db::personOrderKey(QLatin1String(sortColumnName(sortColumn)), postgres);
    // IDs are unique: after the first page, the rows after the cursor's ID are all there is.
    QList<PageStep> steps;
    if (!cursor.started)
        steps = {PageStep::First};
    else if (key.expression == u"ID")
        steps = {PageStep::AfterKey};
    else
        steps = {PageStep::SameKey, PageStep::AfterKey};
    // The steps share one allowance. If 30 rows with the cursor's key are left in a page of 500,
    // SameKey delivers them and AfterKey is limited to 470. If SameKey fills the page, AfterKey is
    // not run, and the next page starts with SameKey again from the moved cursor.
    int left = rows;
    for (const PageStep step : steps) {
        if (left == 0)
            break;
        int read = 0;
        DbResult result = readPageStep(connection, list,
                                       listPageQuery(sortColumn, descending, step, left, postgres),
                                       step, key.kind, cursor, read);
        left -= read;
        // Rows delivered before the failure stay with the sink and the cursor stands on the last
        // of them; clearing `more` keeps the list from asking again.
        if (!result.ok()) {
            *more = false;
            return result;
        }
    }
    *more = left == 0;
    return {};
}

DbResult DoReadPerson(const DbConnection& connection, int id, TestPersonRecord& person)
{
    db::Statement stmt(connection.dbc);
    if (!stmt.valid())
        return dbFailure(connection, SQL_NULL_HSTMT);
    // A failed execution is reported once, without fetching from the failed statement.
    PersonRowColumns row;
    DbResult result;
    if (!db::fetched(db::executeAndFetch(stmt, personSelect(id), [&] { row.bind(stmt); }))) {
        result = dbFailure(connection, stmt);
    } else {
        // The test date is not taken: it keeps its value.
        row.fill(person, id, false);
    }
    // Reached after a failed read as well, once its cause has been collected, so that a
    // transaction opened by the SELECT does not stay open.
    db::commit(connection.env, connection.dbc);
    return result;
}

// The delete, committed unless `commit` is false (a transaction of the caller's).
static DbResult deleteRows(const DbConnection& connection, const char* format, int personId,
                           bool commit = true)
{
    db::Statement stmt(connection.dbc);
    if (!stmt.valid())
        return dbFailure(connection, SQL_NULL_HSTMT);
    const QString sql = QString::fromLatin1(format).arg(personId);
    if (!db::succeeded(db::prepare(stmt, sql)) || !db::succeeded(db::execute(stmt)))
        return dbFailure(connection, stmt);
    // Inside a caller's transaction a commit here would make the delete final before the caller's
    // other statements had succeeded.
    if (commit)
        db::commit(connection.env, connection.dbc);
    return {};
}

DbResult DoDeleteAnswers(const DbConnection& connection, int personId)
{
    // The response times go with the answers (where the database keeps them).
    if (db::hasResponseTimesTable(connection.dbc)) {
        // The diagnostic is handed to the delete itself, so its text is kept across the commit
        // that follows either outcome. When the delete fails, the method returns before PASECDATA
        // is touched and the answers stay.
        db::Diagnostic diagnostic;
        const bool deleted =
            db::deleteResponseTimes(connection.env, connection.dbc, personId, &diagnostic);
        db::commit(connection.env, connection.dbc);
        if (!deleted)
            return {0, true, diagnostic.message};
    }
    return deleteRows(connection, "DELETE FROM PASECDATA WHERE PERSONALDATA_ID = %1", personId);
}

DbResult DoDeletePerson(const DbConnection& connection, int personId)
{
    // The person row and its PERSON_REMOVED row commit together, or neither does.
    db::Transaction transaction(connection.env, connection.dbc);
    DbResult result =
        transaction.valid()
            ? deleteRows(connection, "DELETE FROM PERSONALDATA WHERE ID = %1", personId, false)
            : dbFailure(connection, SQL_NULL_HSTMT);
    // The audit row is written only after the delete has worked; if it fails, its result replaces
    // the good one and finish() is told not to commit.
    if (result.ok())
        result = recordAction(connection, db::AuditAction::PersonRemoved, personId, {},
                              pStr(5172).arg(personId));
    db::Diagnostic failedCommit;
    // finish() stands first in the condition so that it runs after a failure too. The second test
    // keeps the earlier cause: a commit error is reported only when everything before it had
    // succeeded.
    if (!transaction.finish(result.ok(), &failedCommit) && result.ok())
        result = {0, true, failedCommit.message};
    return result;
}
