#include "schemaupgrade.h"

#include "audit.h"
#include "personorder.h"
#include "responsetimes.h"
#include "transaction.h"

namespace db {

namespace {

// The order matters: ACTIVE must exist before the UPDATE, which marks the accounts already there
// as active.
const char* const kAccountColumns[] = {
    "ALTER TABLE SEC ADD COLUMN ACTIVE INTEGER",
    "ALTER TABLE SEC ADD COLUMN LASTLOGIN VARCHAR(32)",
    "UPDATE SEC SET ACTIVE = 1 WHERE ACTIVE IS NULL",
};
const char* const kAuditTable[] = {
    "CREATE TABLE AUDITLOG (SEQ INTEGER NOT NULL PRIMARY KEY, TIME VARCHAR(32) NOT NULL, "
    "WORKSTATION VARCHAR(100), OSUSER VARCHAR(100), USERID VARCHAR(100), "
    "ACTION VARCHAR(64) NOT NULL, PERSON_ID INTEGER, DETAIL VARCHAR(1000), "
    "PREVHASH VARCHAR(64) NOT NULL, HASH VARCHAR(64) NOT NULL)",
    "CREATE INDEX AUDITLOG_PERSON ON AUDITLOG (PERSON_ID)",
};

// Whether a query of no rows runs: the table and columns it names exist. Run with automatic
// commit on, so a failure aborts no transaction.
bool answers(SQLHDBC dbc, const char* sql)
{
    // The condition 1 = 0 lets the database check the names without returning a row.
    Statement stmt(dbc);
    const SQLRETURN rc = stmt.valid() ? execDirect(stmt, QString::fromLatin1(sql)) : SQL_ERROR;
    return fetched(rc) || rc == SQL_NO_DATA;
}

bool auditTableExists(SQLHDBC dbc)
{
    return answers(dbc, "SELECT SEQ, HASH FROM AUDITLOG WHERE 1 = 0");
}

bool runAll(SQLHDBC dbc, const QStringList& statements, Diagnostic* diagnostic, SQLHENV env)
{
    for (const QString& sql : statements) {
        Statement stmt(dbc);
        const SQLRETURN rc = stmt.valid() ? execDirect(stmt, sql) : SQL_ERROR;
        // SQL_NO_DATA is no failure: the UPDATE gives it when no row of SEC matches. The first
        // real failure ends the run, so later statements never build on a missing one.
        if (!fetched(rc) && rc != SQL_NO_DATA) {
            *diagnostic = firstDiagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT);
            return false;
        }
    }
    return true;
}

QStringList listOf(const auto& statements)
{
    QStringList list;
    for (const char* s : statements)
        list << QString::fromLatin1(s);
    return list;
}

} // namespace

bool isPostgres(SQLHDBC dbc)
{
    char name[128] = {};
    SQLSMALLINT length = 0;
    // A driver that cannot name its database counts as not PostgreSQL.
    if (!fetched(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length)))
        return false;
    return QByteArray(name).startsWith("PostgreSQL");
}

QStringList schemaAdditions(bool postgres)
{
    return listOf(kAccountColumns) + listOf(kAuditTable) +
           QStringList{responseTimesTableStatement()} + personOrderIndexes(postgres);
}

bool hasAccountColumns(SQLHDBC dbc)
{
    return answers(dbc, "SELECT ACTIVE, LASTLOGIN FROM SEC WHERE 1 = 0");
}

bool schemaIsCurrent(SQLHDBC dbc)
{
    return hasAccountColumns(dbc) && auditTableExists(dbc) && hasResponseTimesTable(dbc) &&
           hasPersonOrderIndexes(dbc, isPostgres(dbc));
}

namespace {
// The SCHEMA_UPGRADED row's detail: what the upgrade added.
QString upgradeDetail(bool columns, bool table, bool times, bool indexes)
{
    QStringList added;
    if (columns)
        added += QStringLiteral("SEC.ACTIVE, SEC.LASTLOGIN");
    if (table)
        added += QStringLiteral("AUDITLOG");
    if (times)
        added += QStringLiteral("RESPONSETIMES");
    if (indexes)
        added += QStringLiteral("PERSONALDATA_BY_*");
    return added.join(QStringLiteral(", "));
}
} // namespace

SchemaResult upgradeSchema(SQLHENV env, SQLHDBC dbc, const QString& leader)
{
    SchemaResult result;
    const bool postgres = isPostgres(dbc);
    const bool columns = hasAccountColumns(dbc), table = auditTableExists(dbc),
               times = hasResponseTimesTable(dbc), indexes = hasPersonOrderIndexes(dbc, postgres);
    if (columns && table && times && indexes) {
        result.ok = true;
        return result;
    }
    QStringList statements;
    if (!columns)
        statements += listOf(kAccountColumns);
    if (!table)
        statements += listOf(kAuditTable);
    if (!times)
        statements += responseTimesTableStatement();
    if (!indexes)
        statements += personOrderIndexes(postgres);
    bool ok = false;
    {
        Transaction transaction(env, dbc);
        ok = transaction.valid() && runAll(dbc, statements, &result.diagnostic, env);
        if (ok) {
            const QString detail = upgradeDetail(!columns, !table, !times, !indexes);
            const AuditResult row =
                appendAudit(env, dbc, {leader, AuditAction::SchemaUpgraded, 0, detail});
            ok = row.ok;
            if (!ok)
                result.diagnostic = row.diagnostic;
        }
        if (!transaction.valid() && result.diagnostic.message.isEmpty())
            result.diagnostic = firstDiagnostic(env, dbc, SQL_NULL_HSTMT);
        ok = transaction.finish(ok, ok ? &result.diagnostic : nullptr);
    }
    if (!ok && schemaIsCurrent(dbc)) {
        // Another workstation upgraded meanwhile.
        result.ok = true;
        result.diagnostic = {};
        return result;
    }
    result.ok = ok;
    result.upgraded = ok;
    return result;
}

} // namespace db
