/*
 * Stands between the tool's commands and the database: a command gets its connection only with
 * current tables and, through openRecorded, with its audit row written. The steps are chained so
 * that a failed open or upgrade stops before a row is appended. Callers take false as the sign to
 * stop.
 */
#include "adminaudit.h"

#include "adminstrings.h"
#include "connection.h"
#include "schemaupgrade.h"

#include <cstdio>

void printDbFailure(const QString& what, const db::Diagnostic& diagnostic)
{
    std::fprintf(stderr, "kestrin-admin: %s: %s\n", qPrintable(what),
                 qPrintable(diagnostic.message.isEmpty() ? adminText(7000) : diagnostic.message));
}

bool openCurrentDatabase(AdminConnection& c)
{
    if (!c.open())
        return false;
    if (db::schemaIsCurrent(c.dbc))
        return true;
    // Reached only when the tables are not current, so the usual start costs one check.
    const db::SchemaResult upgraded = db::upgradeSchema(c.env, c.dbc, {});
    if (upgraded.ok)
        return true;
    std::fprintf(stderr, "kestrin-admin: %s\n",
                 qPrintable(adminText(7004).arg(upgraded.diagnostic.message.isEmpty()
                                                    ? adminText(7000)
                                                    : upgraded.diagnostic.message)));
    return false;
}

bool recordAdminAction(AdminConnection& c, db::AuditAction action, int personId,
                       const QString& detail)
{
    const db::AuditResult r = db::appendAudit(c.env, c.dbc, {{}, action, personId, detail});
    if (!r.ok)
        printDbFailure(adminText(7002), r.diagnostic);
    return r.ok;
}

bool openRecorded(AdminConnection& c, const QString& command, const QStringList& args, int personId)
{
    // The detail is the command as typed: "backup" with the argument "a.db" gives "backup a.db".
    return openCurrentDatabase(c) && recordAdminAction(c, db::AuditAction::AdminCommand, personId,
                                                       (QStringList{command} + args).join(u' '));
}
