#pragma once
// The database of an installation: its four tables, the person-ID counter and the norm
// rows. The program itself creates no tables; this is the installation tool's work.

#include <QString>
#include <QStringList>
#include <sql.h>

// The statements that create the tables and the counter, in order, with this version's
// additions (schemaupgrade.h), in the dialect of the engine.
QStringList schemaStatements(bool postgres);

// The norm rows as INSERT statements from the compiled-in norm table (52 rows).
// Returns false with a reason when the table is malformed.
bool normInsertStatements(QStringList& out, QString& error);
