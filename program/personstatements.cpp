// The program's statements on PERSONALDATA and PASECDATA: the register list, reading one
// person, and the two deletes of a removal.
#include "appstate.h"
#include "database.h"
#include "odbc.h"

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

int DoListPersons(const PersonListSink& list, int sortColumn, bool descending)
{
    db::Statement stmt(app().dbc);
    if (!stmt.valid())
        return DoShowDbError(SQL_NULL_HSTMT);
    if (!db::succeeded(db::execDirect(stmt, listQuery(sortColumn, descending))))
        DoShowDbError(stmt);

    db::IntColumn id, sex, age;
    db::TextColumn name, szid, testleader, other;
    db::DateColumn date;
    id.bind(stmt, 1);
    name.bind(stmt, 2);
    szid.bind(stmt, 3);
    date.bind(stmt, 4);
    sex.bind(stmt, 5);
    age.bind(stmt, 6);
    testleader.bind(stmt, 7);
    other.bind(stmt, 8);

    int result = 1;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!db::fetched(rc)) {
            result = DoShowDbError(stmt);
            break;
        }
        PersonListRow row;
        row.id = id.indicator == SQL_NULL_DATA ? 0 : id.value;
        row.name = name.value();
        row.szid = szid.value();
        if (date.indicator != SQL_NULL_DATA) {
            row.day = date.value.day;
            row.month = date.value.month;
            row.year = date.value.year;
        }
        row.sex = sex.indicator == SQL_NULL_DATA ? 0 : sex.value;
        row.age = age.indicator == SQL_NULL_DATA ? 0 : age.value;
        row.testleader = testleader.value();
        row.other = other.value();
        if (!list(row)) {
            result = 0;
            break;
        }
    }
    SQLCloseCursor(stmt);
    return result;
}

bool DoReadPerson(int id)
{
    ProgramState& a = app();
    db::Statement stmt(a.dbc);
    if (!stmt.valid())
        return DoShowDbError(SQL_NULL_HSTMT);
    const QString sql = QStringLiteral("SELECT ID, NAME, SZID, SEX, AGE, TESTLEADER, OTHER, "
                                       "PDDATE, PASECDATA_COUNT, EXTRA2 FROM PERSONALDATA WHERE "
                                       "ID =") +
                        QString::number(id);
    if (!db::succeeded(db::execDirect(stmt, sql)))
        DoShowDbError(stmt);

    db::IntColumn rowId, sex, age, status, extra2;
    db::TextColumn name, szid, testleader, other;
    db::DateColumn date;
    rowId.bind(stmt, 1);
    name.bind(stmt, 2);
    szid.bind(stmt, 3);
    sex.bind(stmt, 4);
    age.bind(stmt, 5);
    testleader.bind(stmt, 6);
    other.bind(stmt, 7);
    date.bind(stmt, 8);
    status.bind(stmt, 9);
    extra2.bind(stmt, 10);

    bool ok = false;
    if (!db::fetched(SQLFetch(stmt))) {
        DoShowDbError(stmt);
    } else {
        TestPersonRecord& p = a.currentPerson;
        p.ID = id;
        p.NAME = name.value();
        p.SZID = szid.value();
        p.SEX = sex.indicator == SQL_NULL_DATA ? 0 : sex.value;
        p.AGE = age.indicator == SQL_NULL_DATA ? 0 : age.value;
        p.TESTLEADER = testleader.value();
        p.OTHER = other.value();
        p.inpatientStatus = status.indicator == SQL_NULL_DATA ? 0 : status.value;
        p.EXTRA2 = extra2.indicator == SQL_NULL_DATA ? 0 : extra2.value;
        ok = true;
    }
    db::commit(a.env, a.dbc);
    return ok;
}

static int deleteRows(const char* format)
{
    ProgramState& a = app();
    db::Statement stmt(a.dbc);
    if (!stmt.valid())
        return DoShowDbError(SQL_NULL_HSTMT);
    const QString sql = QString::fromLatin1(format).arg(a.currentPerson.ID);
    if (!db::succeeded(db::prepare(stmt, sql)) || !db::succeeded(SQLExecute(stmt)))
        return DoShowDbError(stmt);
    db::commit(a.env, a.dbc);
    return 1;
}

int DoDeleteAnswers()
{
    return deleteRows("DELETE FROM PASECDATA WHERE PERSONALDATA_ID = %1");
}

int DoDeletePerson()
{
    return deleteRows("DELETE FROM PERSONALDATA WHERE ID = %1");
}
