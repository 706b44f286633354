/*
 * Reads one person by ID: personSelect() gives the statement, bind() ties its columns to the
 * members, and after a fetch fill() copies them into the record.
 */
#include "personrow.h"

QString personSelect(int id)
{
    return QStringLiteral("SELECT ID, NAME, SZID, SEX, AGE, TESTLEADER, OTHER, PDDATE, "
                          "PASECDATA_COUNT, EXTRA2 FROM PERSONALDATA WHERE ID =") +
           QString::number(id);
}

void PersonRowColumns::bind(SQLHSTMT stmt)
{
    // The numbers follow the column order of personSelect(); change both together.
    id.bind(stmt, 1);
    name.bind(stmt, 2);
    szid.bind(stmt, 3);
    sex.bind(stmt, 4);
    age.bind(stmt, 5);
    testleader.bind(stmt, 6);
    other.bind(stmt, 7);
    date.bind(stmt, 8);
    status.bind(stmt, 9);
    extra2.bind(stmt, 10);
}

void PersonRowColumns::fill(TestPersonRecord& p, int requestedId, bool takeDate) const
{
    p.ID = requestedId;
    p.NAME = name.value();
    p.SZID = szid.value();
    p.SEX = sex.get();
    p.AGE = age.get();
    p.TESTLEADER = testleader.value();
    p.OTHER = other.value();
    // Otherwise the record keeps the date it had.
    if (takeDate && date.indicator != SQL_NULL_DATA) {
        p.testDay = date.value.day;
        p.testMonth = date.value.month;
        p.testYear = date.value.year;
    }
    // A NULL gives 0 here, not the record's default of 1.
    p.inpatientStatus = status.get();
    p.EXTRA2 = extra2.get();
}
