// PASECDATA: answer read and answer insert.
#include "datastore.h"
#include "odbc.h"
#include "responsetimes.h"
#include "rowwrites.h"
#include "today.h"

#include <QDate>

namespace {

// The select and the fetch of the answer row into the run; the commit is the caller's.
DbResult selectAnswerRow(TestRunState& run, AnswerReadMode mode)
{
    db::Statement stmt(run.dbc);
    if (!stmt.valid())
        return dbFailure(run, SQL_NULL_HSTMT);
    const QString sql = QStringLiteral("SELECT ANSWERS, TESTDATE,OTHERINT, OTHERTEXT, "
                                       "QUESTIONNUMBER, MODE FROM PASECDATA WHERE "
                                       "PERSONALDATA_ID =") +
                        QString::number(run.personId);
    db::LongTextColumn answers;
    db::DateColumn testdate;
    db::IntColumn otherint, questionnumber, storedMode;
    db::TextColumn othertext;
    // A failed execution is reported once, without binding or fetching on it.
    const SQLRETURN rc = db::executeAndFetch(stmt, sql, [&] {
        // The numbers follow the select list, from 1 for ANSWERS to 6 for MODE, so a column added
        // or moved in the SQL must be moved here too.
        answers.bind(stmt, 1);
        testdate.bind(stmt, 2);
        otherint.bind(stmt, 3);
        othertext.bind(stmt, 4);
        questionnumber.bind(stmt, 5);
        storedMode.bind(stmt, 6);
    });
    // The run is changed only once a row has been fetched; on the other paths its fields stay as
    // they were until readAnswerRow resets them.
    if (db::fetched(rc)) {
        run.answers = answers.bytes();
        run.kept_TESTDATE[0] = testdate.value.day;
        run.kept_TESTDATE[1] = testdate.value.month;
        run.kept_TESTDATE[2] = testdate.value.year;
        run.kept_OTHERINT = otherint.get();
        run.kept_OTHERTEXT = othertext.value();
        run.highestItem = questionnumber.get();
        run.storedMode = storedMode.get();
        return DbResult{1};
    }
    // A missing row is an outcome of its own, 9 without a message, only for a caller that asked
    // for MissingRowExpected; in other modes it goes through dbFailure like a driver error.
    if (rc == SQL_NO_DATA && mode == MissingRowExpected)
        return DbResult{9};
    return dbFailure(run, stmt);
}

} // namespace

DbResult readAnswerRow(TestRunState& run, AnswerReadMode mode)
{
    DbResult result = selectAnswerRow(run, mode);
    // The commit follows a failed or empty select as well. By now the helper has returned, so its
    // statement is out of scope and any failure has already been turned into the result.
    db::commit(run.env, run.dbc);
    // Anything but 1, the expected 9 included, leaves no answers, highest item or mode of an
    // earlier read in the run.
    if (result.value != 1) {
        run.highestItem = 0;
        run.storedMode = 0;
        run.kept_OTHERINT = 0;
        run.answers.clear();
        run.kept_OTHERTEXT.clear();
    }
    return result;
}

DbResult insertAnswerRow(TestRunState& run)
{
    // Reads go by personId, so it is set to the stored person's ID before the row is written.
    run.personId = run.person.ID;
    db::Statement stmt(run.dbc);
    if (!stmt.valid())
        return dbFailure(run, SQL_NULL_HSTMT);
    if (!db::succeeded(db::prepare(stmt, "INSERT INTO PASECDATA (PERSONALDATA_ID,ANSWERS, "
                                         "TESTDATE, QUESTIONNUMBER, MODE) VALUES (?,?,?,?,?)")))
        return dbFailure(run, stmt);
    const QDate today = tessutil::today();
    // ODBC reads bound parameters at execution, not at binding, so these objects must live until
    // execute has returned.
    db::IntParam id(run.person.ID), question(run.highestItem), storedMode(run.storedMode);
    db::TextParam answers(QString::fromLatin1(run.answers));
    db::DateParam date(today.day(), today.month(), today.year());
    const SQLRETURN rcs[] = {id.bind(stmt, 1), answers.bind(stmt, 2, 177), date.bind(stmt, 3),
                             question.bind(stmt, 4), storedMode.bind(stmt, 5)};
    for (SQLRETURN rc : rcs)
        if (!db::succeeded(rc))
            return dbFailure(run, stmt);
    if (!db::succeeded(db::execute(stmt)))
        return dbFailure(run, stmt);
    // Nothing is committed here, which lets a caller put this insert in one transaction with other
    // writes; insertAnswers is the variant that commits by itself.
    return DbResult{1};
}

DbResult insertAnswers(TestRunState& run)
{
    DbResult result = insertAnswerRow(run);
    if (!result.hasMessage)
        db::commit(run.env, run.dbc);
    return result;
}

bool responseTimesKept(const TestRunState& run)
{
    // The table is looked up only when the run has times to store.
    return !run.responseClock.times().empty() && db::hasResponseTimesTable(run.dbc);
}

DbResult insertResponseTimeRows(TestRunState& run)
{
    db::Diagnostic diagnostic;
    if (!db::insertResponseTimes(run.env, run.dbc, run.person.ID, kFirstTestNumber,
                                 run.responseClock.times(), &diagnostic))
        return {0, true, diagnostic.message};
    return DbResult{1};
}

DbResult readResponseTimeRows(TestRunState& run)
{
    ResponseTimes times;
    if (db::hasResponseTimesTable(run.dbc)) {
        db::Diagnostic diagnostic;
        const bool read = db::readResponseTimes(run.env, run.dbc, run.personId, kFirstTestNumber,
                                                &times, &diagnostic);
        db::commit(run.env, run.dbc);
        if (!read)
            return {0, true, diagnostic.message};
    }
    // Without the table the times stay empty and the restore still takes place, which counts as
    // success; after a failed read the clock is left untouched.
    run.responseClock.restore(times);
    return DbResult{1};
}
