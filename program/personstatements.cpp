// The program's statements on PERSONALDATA and PASECDATA: the register list, reading one
// person, and the two deletes of a removal.
#include "database.h"
#include "odbc.h"
#include "personrow.h"
#include "responsetimes.h"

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
        if (!list(row)) {
            result.value = 0;
            break;
        }
    }
    SQLCloseCursor(stmt);
    return result;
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
    db::commit(connection.env, connection.dbc);
    return result;
}

static DbResult deleteRows(const DbConnection& connection, const char* format, int personId)
{
    db::Statement stmt(connection.dbc);
    if (!stmt.valid())
        return dbFailure(connection, SQL_NULL_HSTMT);
    const QString sql = QString::fromLatin1(format).arg(personId);
    if (!db::succeeded(db::prepare(stmt, sql)) || !db::succeeded(db::execute(stmt)))
        return dbFailure(connection, stmt);
    db::commit(connection.env, connection.dbc);
    return {};
}

DbResult DoDeleteAnswers(const DbConnection& connection, int personId)
{
    // The response times go with the answers (where the database keeps them).
    if (db::hasResponseTimesTable(connection.dbc)) {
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
    return deleteRows(connection, "DELETE FROM PERSONALDATA WHERE ID = %1", personId);
}
