#include "programaudit.h"

#include "exportfile.h"
#include "kestrin_q.h"
#include "pstrings.h"

#include <QStringList>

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

QString exportDetail(const QList<int>& selectedGroups, long tests, const QString& path)
{
    QStringList groups;
    for (const int position : selectedGroups)
        if (position >= 0 && position < exportfile::kGroupCount)
            groups << pStr(exportfile::kGroupStringIds[position]);
    return groups.join(QStringLiteral("; ")) + u'\t' + QStringLiteral("%1 test").arg(tests) +
           u'\t' + path;
}

QString interruptedRunDetail(int runType, int item, int answered)
{
    return QStringLiteral("%1, item %2, %3 svar")
        .arg(runType == 2 ? QStringLiteral("papir") : QStringLiteral("skærm"))
        .arg(item)
        .arg(answered);
}
