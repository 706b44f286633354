#pragma once
// One PERSONALDATA row as the test library and the program read it by ID.

#include "odbc.h"
#include "records.h"

// The statement that reads the person with the ID.
QString personSelect(int id);

struct PersonRowColumns {
    db::IntColumn id, sex, age, status, extra2;
    db::TextColumn name, szid, testleader, other;
    db::DateColumn date;

    void bind(SQLHSTMT stmt);
    // Sets the record from the fetched row: the ID becomes the one asked for, a column
    // without a value gives 0 or empty text, and the test date is taken only with takeDate.
    void fill(TestPersonRecord& p, int requestedId, bool takeDate) const;
};
