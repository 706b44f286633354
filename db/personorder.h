#pragma once
// The orders of the register list read a page at a time. Each order is a sort key, an
// expression over one PERSONALDATA column that is never NULL, followed by the ID, so a
// page continues after the last row read by its key and ID alone. Texts sort as Danish:
// letters without regard to case, É, È, Ê, Ë as E and Ü as Y, Æ (and Ä), Ø (and Ö), Å after Z
// in that order, other letters outside A to Z after those by their code; both engines make the
// same key and compare it byte by byte, so SQLite and PostgreSQL give the same order for any
// text. An index on each key and the ID lets a page be read without sorting the register.

#include "odbc.h"

#include <QString>
#include <QStringList>

namespace db {

enum class OrderKeyKind { Integer, Text, Date };

struct PersonOrderKey {
    QString expression;  // the key over the row, in the engine's dialect
    QString placeholder; // a parameter of the key's type, compared with the expression
    OrderKeyKind kind = OrderKeyKind::Integer;
};

// The key of a PERSONALDATA column (ID, NAME, SZID, PDDATE, SEX, AGE, TESTLEADER, OTHER).
PersonOrderKey personOrderKey(const QString& column, bool postgres);

// The statements that create the indexes of the list's orders.
QStringList personOrderIndexes(bool postgres);
// Whether the database has every one of them.
bool hasPersonOrderIndexes(SQLHDBC dbc, bool postgres);

} // namespace db
