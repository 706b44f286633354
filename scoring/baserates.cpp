// Base rates: the norm table NORMER for every scale but V and X, the built-in table for X.
#include "odbc.h"
#include "scoring.h"

#include <cstdio>

void baseRatesWithLookup(ScoreRecord& record, int sex, const NormLookup& lookup)
{
    for (int scale = ScaleY; scale < kScaleCount; ++scale) {
        const int br = lookup(scale, record.iRaw[scale], sex);
        if (br != kNoNormValue)
            record.iBR_value[scale] = br;
    }
    const int x = DoBaseRateX(record.iRaw[ScaleX]);
    if (x != kNoNormValue)
        record.iBR_value[ScaleX] = x;
    for (int scale = kFirstClinicalScale; scale < kScaleCount; ++scale)
        record.iUnadjustedBR_value[scale] = record.iBR_value[scale];
}

void DoBaseRates(ScoreRecord& record, int sex, const ScoringContext& context)
{
    baseRatesWithLookup(record, sex, [&context](int scale, int raw, int sexOfPerson) {
        return DoNormLookup(scaleCode(scale), raw, sexOfPerson, context);
    });
}

int DoNormLookup(const char* scaleCode, int raw, int sex, const ScoringContext& context)
{
    // The raw score and the code come from the scoring, never from what a user typed.
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  sex == 1 ? "SELECT R%d FROM NORMER WHERE Delskala='%s' AND Grupp='Men'"
                           : "SELECT R%d FROM NORMER WHERE Delskala='%s' AND Grupp='Women'",
                  raw, scaleCode);

    db::Statement stmt(context.dbc);
    if (!stmt.valid()) {
        context.showDbError(scaleCode, SQL_NULL_HSTMT);
        return kNoNormValue;
    }
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    if (!db::succeeded(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql), SQL_NTS)) ||
        !db::succeeded(SQLBindCol(stmt, 1, SQL_C_SLONG, &value, sizeof value, &indicator))) {
        context.showDbError(scaleCode, stmt);
        return kNoNormValue;
    }

    int result = kNoNormValue;
    const SQLRETURN rc = SQLFetch(stmt);
    if (db::fetched(rc)) {
        // An empty cell is a damaged norm row, not a base rate of 0.
        if (indicator == SQL_NULL_DATA)
            context.showDbError(scaleCode, stmt);
        else
            result = value;
    } else {
        if (rc == SQL_NO_DATA || rc == SQL_ERROR || rc == SQL_INVALID_HANDLE ||
            rc == SQL_STILL_EXECUTING)
            context.showFetchResult(scaleCode, db::resultName(rc));
        context.showDbError(scaleCode, stmt);
    }
    db::commit(context.env, context.dbc);
    return result;
}

int DoBaseRateX(int xRaw)
{
    if (xRaw < 40)
        return 0;
    if (xRaw >= 170)
        return 100;
    // A raw score between two listed bounds takes the BR of the next higher bound.
    for (int i = 0; i + 1 < content::kBaseRateXRows; ++i)
        if (content::iaBaseRateX[i].bound < xRaw && xRaw <= content::iaBaseRateX[i + 1].bound)
            return content::iaBaseRateX[i + 1].value;
    return kNoNormValue;
}
