// PERSONALDATA: person read, person insert and person update.
#include "datastore.h"
#include "odbc.h"
#include "personrow.h"
#include "qstrings.h"
#include "runstate.h"

namespace {

// The ten person values as parameters, in the order of the insert; the update binds the
// same values without the ID.
struct PersonParams {
    db::IntParam id;
    db::TextParam name, szid;
    db::IntParam sex, age;
    db::TextParam testleader;
    db::DateParam date;
    db::TextParam other;
    db::IntParam status, extra2;

    explicit PersonParams(const TestPersonRecord& p)
        : id(p.ID), name(db::limitChars(p.NAME)), szid(db::limitChars(p.SZID)), sex(p.SEX),
          age(p.AGE), testleader(db::limitChars(p.TESTLEADER)),
          date(p.testDay, p.testMonth, p.testYear), other(db::limitChars(p.OTHER)),
          status(p.inpatientStatus), extra2(p.EXTRA2)
    {
    }

    // Binds from parameter `first` on; with the ID first when `withId`.
    bool bind(SQLHSTMT stmt, bool withId)
    {
        SQLUSMALLINT n = 1;
        const SQLRETURN rcs[] = {
            withId ? id.bind(stmt, n++) : SQLRETURN(SQL_SUCCESS),
            name.bind(stmt, n++, 51),
            szid.bind(stmt, n++, 51),
            sex.bind(stmt, n++),
            age.bind(stmt, n++),
            testleader.bind(stmt, n++, 50),
            date.bind(stmt, n++),
            other.bind(stmt, n++, 51),
            status.bind(stmt, n++),
            extra2.bind(stmt, n++),
        };
        for (SQLRETURN rc : rcs)
            if (!db::succeeded(rc)) {
                DoDbErrorBox(stmt);
                return false;
            }
        return true;
    }
};

} // namespace

int DoReadPersonRow()
{
    TestRunState& rs = runState();
    db::Statement stmt(rs.dbc);
    if (!stmt.valid())
        return DoDbErrorBox(SQL_NULL_HSTMT);
    // A failed execution is reported once, without fetching from the failed statement.
    PersonRowColumns row;
    int result = 0;
    if (db::fetched(
            db::executeAndFetch(stmt, personSelect(rs.personId), [&] { row.bind(stmt); }))) {
        row.fill(rs.person, rs.personId, true);
        result = 1;
    } else {
        DoDbErrorBox(stmt);
    }
    db::commit(rs.env, rs.dbc);
    return result;
}

// Inserts the person row without committing; the caller commits.
bool insertPersonRow()
{
    TestRunState& rs = runState();
    db::Statement stmt(rs.dbc);
    if (!stmt.valid())
        return DoDbErrorBox(SQL_NULL_HSTMT);
    if (!db::succeeded(db::prepare(stmt, "INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, "
                                         "TESTLEADER, PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) "
                                         "VALUES (?,?,?,?,?,?,?,?,?,?)")))
        return DoDbErrorBox(stmt);
    PersonParams params(rs.person);
    if (!params.bind(stmt, true))
        return false;
    if (!db::succeeded(db::execute(stmt)))
        return DoDbErrorBox(stmt);
    return true;
}

// Steps 1 and 2 of the person insert: EXTRA2 and a new ID. False (after the message)
// when no ID could be allocated.
bool preparePersonInsert()
{
    TestRunState& rs = runState();
    rs.person.EXTRA2 = 1;
    const int id = DoAllocatePersonId();
    if (id == -1) {
        qMessage(runMessageOwner(), StrCannotStorePerson);
        return false;
    }
    rs.person.ID = id;
    return true;
}

int DoInsertPD()
{
    if (!preparePersonInsert())
        return 0;
    const bool ok = insertPersonRow();
    if (ok)
        db::commit(runState().env, runState().dbc);
    return ok ? 1 : 0;
}

int DoUpdatePD()
{
    TestRunState& rs = runState();
    db::Statement stmt(rs.dbc);
    if (!stmt.valid())
        return DoDbErrorBox(SQL_NULL_HSTMT);
    PersonParams params(rs.person);
    if (!params.bind(stmt, false))
        return 0;
    const QString sql = QStringLiteral("UPDATE PERSONALDATA SET NAME=?, SZID=?, SEX=?, AGE=?, "
                                       "TESTLEADER=?, PDDATE=?, OTHER=?, PASECDATA_COUNT=?, "
                                       "EXTRA2=? WHERE ID=") +
                        QString::number(rs.person.ID);
    if (!db::succeeded(db::execDirect(stmt, sql)))
        return DoDbErrorBox(stmt);
    db::commit(rs.env, rs.dbc);
    return 1;
}
