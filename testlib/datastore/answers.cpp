// PASECDATA: answer read and answer insert.
#include "datastore.h"
#include "odbc.h"
#include "runstate.h"
#include "today.h"

#include <QDate>

int DoReadAnswerRow(AnswerReadMode mode)
{
    TestRunState& rs = runState();
    int result = 0;
    {
        db::Statement stmt(rs.dbc);
        if (!stmt.valid()) {
            DoDbErrorBox(SQL_NULL_HSTMT);
        } else {
            const QString sql = QStringLiteral("SELECT ANSWERS, TESTDATE,OTHERINT, OTHERTEXT, "
                                               "QUESTIONNUMBER, MODE FROM PASECDATA WHERE "
                                               "PERSONALDATA_ID =") +
                                QString::number(rs.personId);
            db::LongTextColumn answers;
            db::DateColumn testdate;
            db::IntColumn otherint, questionnumber, storedMode;
            db::TextColumn othertext;
            // A failed execution is reported once, without binding or fetching on it.
            const SQLRETURN rc = db::executeAndFetch(stmt, sql, [&] {
                answers.bind(stmt, 1);
                testdate.bind(stmt, 2);
                otherint.bind(stmt, 3);
                othertext.bind(stmt, 4);
                questionnumber.bind(stmt, 5);
                storedMode.bind(stmt, 6);
            });
            if (db::fetched(rc)) {
                rs.answers = answers.bytes();
                rs.kept_TESTDATE[0] = testdate.value.day;
                rs.kept_TESTDATE[1] = testdate.value.month;
                rs.kept_TESTDATE[2] = testdate.value.year;
                rs.kept_OTHERINT = otherint.get();
                rs.kept_OTHERTEXT = othertext.value();
                rs.highestItem = questionnumber.get();
                rs.storedMode = storedMode.get();
                result = 1;
            } else if (rc == SQL_NO_DATA && mode == MissingRowExpected) {
                result = 9;
            } else {
                DoDbErrorBox(stmt);
            }
        }
    }
    db::commit(rs.env, rs.dbc);
    if (result != 1) {
        rs.highestItem = 0;
        rs.storedMode = 0;
        rs.kept_OTHERINT = 0;
        rs.answers.clear();
        rs.kept_OTHERTEXT.clear();
    }
    return result;
}

// Inserts the answer row without committing; the caller commits.
bool insertAnswerRow()
{
    TestRunState& rs = runState();
    rs.personId = rs.person.ID;
    db::Statement stmt(rs.dbc);
    if (!stmt.valid())
        return DoDbErrorBox(SQL_NULL_HSTMT);
    if (!db::succeeded(db::prepare(stmt, "INSERT INTO PASECDATA (PERSONALDATA_ID,ANSWERS, "
                                         "TESTDATE, QUESTIONNUMBER, MODE) VALUES (?,?,?,?,?)")))
        return DoDbErrorBox(stmt);
    const QDate today = tessutil::today();
    db::IntParam id(rs.person.ID), question(rs.highestItem), storedMode(rs.storedMode);
    db::TextParam answers(QString::fromLatin1(rs.answers));
    db::DateParam date(today.day(), today.month(), today.year());
    const SQLRETURN rcs[] = {id.bind(stmt, 1), answers.bind(stmt, 2, 177), date.bind(stmt, 3),
                             question.bind(stmt, 4), storedMode.bind(stmt, 5)};
    for (SQLRETURN rc : rcs)
        if (!db::succeeded(rc))
            return DoDbErrorBox(stmt);
    if (!db::succeeded(db::execute(stmt)))
        return DoDbErrorBox(stmt);
    return true;
}

int DoInsertAnswers()
{
    const bool ok = insertAnswerRow();
    if (ok)
        db::commit(runState().env, runState().dbc);
    return ok ? 1 : 0;
}
