#pragma once
// A large register made by the database itself in one statement, for the benchmarks that need
// one: `persons` person rows with the IDs from `firstId` up, names of 49 characters that begin
// with a Danish letter or another and are each shared by about three persons, dates, ages and
// remarks that vary; no answer rows. The ID counter is the caller's to move past them.

#include <QString>

inline QString registerFillStatement(bool postgres, int firstId, int persons)
{
    const QString sql =
        postgres
            ? QStringLiteral(
                  "INSERT INTO PERSONALDATA (ID, NAME, SZID, PDDATE, SEX, AGE, TESTLEADER, OTHER, "
                  "PASECDATA_COUNT, EXTRA2) SELECT i, substr('ÆØÅABC', 1 + i % 6, 1) || "
                  "substr('Testperson 0000000000000000000000000000000000', 1, 38) || "
                  "lpad((i::bigint * 7919 % (%1 / 3 + 1))::text, 10, '0'), 'Klinik ' || (i % 37), "
                  "DATE '2010-01-01' + (i % 5000), 1 + i % 2, 2 + i % 98, 'Testleder ' || "
                  "(i % 11), 'Bemærkning ' || i, 1, 1 FROM generate_series(%2, %3) i")
            : QStringLiteral(
                  "WITH RECURSIVE n(i) AS (SELECT %2 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
                  "INSERT INTO PERSONALDATA (ID, NAME, SZID, PDDATE, SEX, AGE, TESTLEADER, OTHER, "
                  "PASECDATA_COUNT, EXTRA2) SELECT i, substr('ÆØÅABC', 1 + i % 6, 1) || "
                  "substr('Testperson 0000000000000000000000000000000000', 1, 38) || "
                  "substr('0000000000' || (i * 7919 % (%1 / 3 + 1)), -10), 'Klinik ' || (i % 37), "
                  "date('2010-01-01', '+' || (i % 5000) || ' days'), 1 + i % 2, 2 + i % 98, "
                  "'Testleder ' || (i % 11), 'Bemærkning ' || i, 1, 1 FROM n");
    return sql.arg(persons).arg(firstId).arg(firstId + persons - 1);
}
