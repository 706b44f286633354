// The audit rows the test library writes: the leader they name and the append on a run's
// connection.
#include "datastore.h"
#include "qstrings.h"
#include "transaction.h"

namespace {

// The test leader of the last successful login of this process.
QString& leaderSlot()
{
    // Created on first use and kept for the life of the process; returning a reference lets the
    // setter assign to the same string the getter reads.
    static QString leader;
    return leader;
}

DbResult auditFailure(const QString& driverText)
{
    // An empty driver text is replaced by the fallback, so the message names some cause.
    return DbResult{
        0, true,
        qStr(StrAuditNotWritten).arg(driverText.isEmpty() ? qStr(StrDbErrorFallback) : driverText)};
}

} // namespace

QString loggedInLeader()
{
    return leaderSlot();
}

void setLoggedInLeader(const QString& leader)
{
    leaderSlot() = leader;
}

DbResult appendAuditRow(const DbConnection& c, db::AuditAction action, int personId,
                        const QString& detail, const QString& leader)
{
    const db::AuditResult r = db::appendAudit(c.env, c.dbc, {leader, action, personId, detail});
    return r.ok ? DbResult{1} : auditFailure(r.diagnostic.message);
}

DbResult appendAuditRow(const DbConnection& c, db::AuditAction action, int personId,
                        const QString& detail)
{
    return appendAuditRow(c, action, personId, detail, loggedInLeader());
}

DbResult writeAudited(const DbConnection& c, const std::function<DbResult()>& writes,
                      db::AuditAction action, int personId, const QString& detail)
{
    db::Transaction transaction(c.env, c.dbc);
    if (!transaction.valid())
        return dbFailure(c, SQL_NULL_HSTMT);
    DbResult result = writes();
    // The audit row is written only after the writes gave 1 without a message, and inside their
    // transaction, so neither is stored without the other.
    if (!result.hasMessage && result.value == 1)
        result = appendAuditRow(c, action, personId, detail);
    db::Diagnostic commitFailure;
    // A commit failure becomes the result only if no message is there yet: when the writes fail
    // with their own text, that text is what the caller gets.
    if (!transaction.finish(!result.hasMessage && result.value == 1, &commitFailure) &&
        !result.hasMessage)
        result = DbResult{0, true, commitFailure.message};
    return result;
}

DbResult recordResultOpened(const TestRunState& run)
{
    // A person ID of 0 falls back to the run's personId: with person.ID 0 and personId 42, the row
    // names 42.
    return appendAuditRow(run, db::AuditAction::ResultOpened,
                          run.person.ID != 0 ? run.person.ID : run.personId);
}
