/*
 * Reads the norm table into memory with one statement and answers base-rate lookups from that copy
 * without further database calls. Cells are kept by sex group, scale and raw score, and a missing
 * value comes back as kNoNormValue, never as a base rate.
 */
#include "normtable.h"

#include "odbc.h"

#include <cstring>

int NormTable::lookup(int scale, int raw, int sex) const
{
    const int group = sex == 1 ? 0 : 1;
    if (scale < 0 || scale >= kScaleCount || raw < 0 || raw >= kColumns || !present[group][scale] ||
        br[group][scale][raw] == kNoNormValue)
        return kNoNormValue;
    return br[group][scale][raw];
}

bool readNormTable(SQLHENV env, SQLHDBC dbc, NormTable* table, QString* error)
{
    *table = NormTable{};
    QString sql = QStringLiteral("SELECT DELSKALA, GRUPP");
    for (int r = 0; r < NormTable::kColumns; ++r)
        sql += QStringLiteral(", R%1").arg(r);
    sql += QStringLiteral(" FROM NORMER");

    db::Statement stmt(dbc);
    db::TextColumn code, group;
    db::IntColumn values[NormTable::kColumns];
    bool ok = stmt.valid() && db::succeeded(db::execDirect(stmt, sql)) &&
              db::succeeded(code.bind(stmt, 1)) && db::succeeded(group.bind(stmt, 2));
    for (int r = 0; ok && r < NormTable::kColumns; ++r)
        ok = db::succeeded(values[r].bind(stmt, SQLUSMALLINT(3 + r)));
    SQLRETURN rc = SQL_SUCCESS;
    while (ok && db::fetched(rc = SQLFetch(stmt))) {
        const int scale = scaleIndexOf(code.value().toLatin1().constData());
        const QString g = group.value();
        if (scale < ScaleY || (g != u"Men" && g != u"Women"))
            continue; // a row the scoring never reads
        const int gi = g == u"Men" ? 0 : 1;
        // A row not read leaves zeros in its cells, and this flag stops lookup from returning them
        // as base rates.
        table->present[gi][scale] = true;
        for (int r = 0; r < NormTable::kColumns; ++r)
            table->br[gi][scale][r] =
                values[r].indicator == SQL_NULL_DATA ? kNoNormValue : int(values[r].value);
    }
    // Only SQL_NO_DATA means the rows ran out; any other ending is a failed fetch, which leaves
    // the table partly filled, so the read counts as failed.
    if (ok && rc != SQL_NO_DATA)
        ok = false;
    if (!ok && error)
        *error =
            db::firstDiagnostic(env, dbc, stmt.valid() ? stmt.handle() : SQL_NULL_HSTMT).message;
    db::commit(env, dbc);
    return ok;
}
