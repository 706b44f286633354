// Storing a completed run. The person row, the answer row and the audit row RUN_STORED are
// written in one transaction: either all stand or none does, so the register never lists a
// person whose answers were lost, nor holds a run the audit trail does not name.
#include "datastore.h"
#include "odbc.h"
#include "rowwrites.h"

namespace {

// The two inserts, the response times (where the database keeps them), the RUN_STORED row and
// the commit on a connection in manual commit.
DbResult insertBothRows(TestRunState& run, bool withTimes)
{
    DbResult result = insertPersonRow(run);
    if (!result.hasMessage)
        result = insertAnswerRow(run);
    if (!result.hasMessage && withTimes)
        result = insertResponseTimeRows(run);
    if (!result.hasMessage)
        result = appendAuditRow(run, db::AuditAction::RunStored, run.person.ID,
                                QString::fromUtf8(run.runType == RunPaperForm ? "papir" : "skærm"));
    if (!result.hasMessage && !db::succeeded(db::commit(run.env, run.dbc)))
        result = dbFailure(run, SQL_NULL_HSTMT);
    return result;
}

} // namespace

DbResult storeCompletedRun(TestRunState& run)
{
    // A server restarted while the person answered costs nothing: the connection is made
    // again before the run is stored.
    DbResult result = reviveRunConnection(run);
    if (!result.hasMessage)
        result = preparePersonInsert(run);
    if (result.value != 1) {
        run.person.ID = 0;
        return result;
    }
    const bool withTimes = responseTimesKept(run);
    if (!db::succeeded(db::setAutoCommit(run.dbc, false)))
        return dbFailure(run, SQL_NULL_HSTMT);
    result = insertBothRows(run, withTimes);
    if (result.hasMessage)
        db::rollback(run.env, run.dbc);
    db::setAutoCommit(run.dbc, true);
    if (result.hasMessage) {
        run.person.ID = 0;
        run.personId = 0;
    }
    return result;
}
