// PERSONALDATA: person read, person insert and person update.
#include "datastore.h"
#include "odbc.h"
#include "personrow.h"
#include "rowwrites.h"

#include <QStringList>
#include <utility>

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

    // Binds the values from parameter 1 on: with the ID first when `withId` (the insert),
    // without it for the update. False at the first bind that fails.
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
            if (!db::succeeded(rc))
                return false;
        return true;
    }
};

// The select and the fetch of the person row into the run; the commit is the caller's.
DbResult selectPersonRow(TestRunState& run)
{
    db::Statement stmt(run.dbc);
    if (!stmt.valid())
        return dbFailure(run, SQL_NULL_HSTMT);
    // A failed execution is reported once, without fetching from the failed statement.
    PersonRowColumns row;
    if (!db::fetched(
            db::executeAndFetch(stmt, personSelect(run.personId), [&] { row.bind(stmt); })))
        return dbFailure(run, stmt);
    row.fill(run.person, run.personId, true);
    return DbResult{1};
}

} // namespace

DbResult readPersonRow(TestRunState& run)
{
    DbResult result = selectPersonRow(run);
    db::commit(run.env, run.dbc);
    return result;
}

DbResult insertPersonRow(TestRunState& run)
{
    db::Statement stmt(run.dbc);
    if (!stmt.valid())
        return dbFailure(run, SQL_NULL_HSTMT);
    if (!db::succeeded(db::prepare(stmt, "INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, "
                                         "TESTLEADER, PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) "
                                         "VALUES (?,?,?,?,?,?,?,?,?,?)")))
        return dbFailure(run, stmt);
    PersonParams params(run.person);
    if (!params.bind(stmt, true) || !db::succeeded(db::execute(stmt)))
        return dbFailure(run, stmt);
    return DbResult{1};
}

DbResult preparePersonInsert(TestRunState& run)
{
    run.person.EXTRA2 = 1;
    DbResult id = allocatePersonId(run);
    if (id.value == -1) {
        id.value = 0;
        id.noPersonId = true;
        return id;
    }
    run.person.ID = id.value;
    return DbResult{1};
}

DbResult DoInsertPD(TestRunState& run)
{
    DbResult result = preparePersonInsert(run);
    if (result.value != 1)
        return result;
    result = insertPersonRow(run);
    if (!result.hasMessage)
        db::commit(run.env, run.dbc);
    return result;
}

namespace {

// The update of the person row; the commit is the caller's.
DbResult updatePersonRow(TestRunState& run)
{
    db::Statement stmt(run.dbc);
    if (!stmt.valid())
        return dbFailure(run, SQL_NULL_HSTMT);
    PersonParams params(run.person);
    if (!params.bind(stmt, false))
        return dbFailure(run, stmt);
    const QString sql = QStringLiteral("UPDATE PERSONALDATA SET NAME=?, SZID=?, SEX=?, AGE=?, "
                                       "TESTLEADER=?, PDDATE=?, OTHER=?, PASECDATA_COUNT=?, "
                                       "EXTRA2=? WHERE ID=") +
                        QString::number(run.person.ID);
    if (!db::succeeded(db::execDirect(stmt, sql)))
        return dbFailure(run, stmt);
    return DbResult{1};
}

} // namespace

DbResult updatePerson(TestRunState& run, const TestPersonRecord& before)
{
    return writeAudited(
        run, [&run] { return updatePersonRow(run); }, db::AuditAction::PersonEdited, run.person.ID,
        changedPersonFields(before, run.person));
}

QString changedPersonFields(const TestPersonRecord& before, const TestPersonRecord& after)
{
    // The names are the dialog's captions, stored as they are whatever the language shown.
    const std::pair<bool, const char*> fields[] = {
        {before.NAME != after.NAME, "navn"},
        {before.AGE != after.AGE, "alder"},
        {before.SEX != after.SEX, "køn"},
        {before.SZID != after.SZID, "teststed"},
        {before.inpatientStatus != after.inpatientStatus, "indlæggelse"},
        {before.TESTLEADER != after.TESTLEADER, "testleder"},
        {before.OTHER != after.OTHER, "i øvrigt"},
        {before.testDay != after.testDay || before.testMonth != after.testMonth ||
             before.testYear != after.testYear,
         "testdato"},
    };
    QStringList changed;
    for (const auto& [differs, name] : fields)
        if (differs)
            changed << QString::fromUtf8(name);
    return changed.isEmpty() ? QStringLiteral("ingen") : changed.join(QStringLiteral(", "));
}
