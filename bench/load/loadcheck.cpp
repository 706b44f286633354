/*
 * Counts the stored runs that do not read back as they were reported, and puts a fixed set of
 * counting queries and an audit chain check to the register. Both checks work on the caller's open
 * connection. The register check gets its counts through scalarOf, whose negative result marks a
 * failed question, and stops at the first failure with ok still false, so that zeros left in later
 * counts cannot pass for a whole register.
 */
#include "loadcheck.h"

#include "audit.h"
#include "datastore.h"
#include "odbc.h"

long scalarOf(const DbConnection& connection, const QString& sql)
{
    long value = -1;
    {
        // The inner block ends the statement's life before the commit below.
        db::Statement stmt(connection.dbc);
        db::IntColumn column;
        if (stmt.valid() &&
            db::fetched(db::executeAndFetch(stmt, sql, [&] { column.bind(stmt, 1); })))
            value = column.get();
    }
    db::commit(connection.env, connection.dbc);
    return value;
}

int lostRuns(const DbConnection& connection, const QList<StoredRun>& runs)
{
    int lost = 0;
    for (const StoredRun& stored : runs) {
        // Read back through the test library's own reads, as the result page reads a run.
        TestRunState run;
        run.env = connection.env;
        run.dbc = connection.dbc;
        run.personId = stored.id;
        // The order matters: run.answers is compared only once readAnswerRow has filled it. A
        // missing answer row makes the run lost.
        const bool whole = readPersonRow(run).value == 1 && run.person.NAME == stored.name &&
                           readAnswerRow(run, MissingRowIsError).value == 1 &&
                           run.answers == stored.answers && run.storedMode == 9;
        if (!whole)
            ++lost;
    }
    return lost;
}

RegisterCheck checkRegister(const DbConnection& connection, const QString& namePrefix)
{
    RegisterCheck check;
    // Starts with the column name, so that "p.%1" below becomes p.NAME LIKE '...'.
    const QString load = QStringLiteral("NAME LIKE '%1%'").arg(namePrefix);
    struct Question {
        long* into;
        QString sql;
    };
    // The last two count values, not surplus rows: an ID on three person rows and two answer rows
    // adds 2, a name stored three times adds 1.
    const Question questions[] = {
        {&check.loadPersons,
         QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA WHERE %1").arg(load)},
        {&check.withoutAnswers,
         QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA p WHERE p.%1 AND NOT EXISTS (SELECT 1 "
                        "FROM PASECDATA a WHERE a.PERSONALDATA_ID = p.ID)")
             .arg(load)},
        {&check.answersWithout,
         QStringLiteral("SELECT COUNT(*) FROM PASECDATA a WHERE NOT EXISTS (SELECT 1 FROM "
                        "PERSONALDATA p WHERE p.ID = a.PERSONALDATA_ID)")},
        {&check.duplicateIds,
         QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT ID FROM PERSONALDATA GROUP BY ID "
                        "HAVING COUNT(*) > 1) d) + (SELECT COUNT(*) FROM (SELECT PERSONALDATA_ID "
                        "FROM PASECDATA GROUP BY PERSONALDATA_ID HAVING COUNT(*) > 1) e)")},
        {&check.storedTwice,
         QStringLiteral("SELECT COUNT(*) FROM (SELECT NAME FROM PERSONALDATA WHERE %1 GROUP BY "
                        "NAME HAVING COUNT(*) > 1) d")
             .arg(load)},
    };
    for (const Question& q : questions) {
        *q.into = scalarOf(connection, q.sql);
        if (*q.into < 0) {
            check.failure = q.sql;
            return check;
        }
    }
    const db::AuditVerdict verdict = db::verifyAudit(connection.env, connection.dbc);
    db::commit(connection.env, connection.dbc);
    if (!verdict.read.ok) {
        check.failure = QStringLiteral("the audit trail: ") + verdict.read.diagnostic.message;
        return check;
    }
    // A broken chain is a finding, not a failed question: ok still becomes true, and whole() turns
    // false through auditWhole.
    check.auditWhole = verdict.broken == db::AuditBreak::None;
    check.auditRows = verdict.rows;
    check.ok = true;
    return check;
}
