/*
 * Appends audit rows in the name of the logged-in leader and turns a failed append into a DbResult
 * that carries the caller's refusal and the database's answer; the wording for interrupted runs is
 * built here too.
 */
#include "programaudit.h"

#include "kestrin_q.h"
#include "pstrings.h"

DbResult recordAction(const DbConnection& connection, db::AuditAction action, int personId,
                      const QString& detail, const QString& refusal)
{
    const db::AuditResult r = db::appendAudit(connection.env, connection.dbc,
                                              {DoLoggedInLeader(), action, personId, detail});
    if (r.ok)
        return {};
    return {0, true, withDatabaseAnswer(refusal, r.diagnostic.message)};
}

QString withDatabaseAnswer(const QString& text, const QString& answer)
{
    if (answer.isEmpty())
        return text;
    return text + QStringLiteral("\n\n") + pStr(5177).arg(answer);
}

QString interruptedRunDetail(int runType, int item, int answered)
{
    // Run type 2, item 14 and 13 answers give "papir, item 14, 13 svar"; any other type is written
    // as "skærm".
    return QStringLiteral("%1, item %2, %3 svar")
        .arg(runType == 2 ? QStringLiteral("papir") : QStringLiteral("skærm"))
        .arg(item)
        .arg(answered);
}
