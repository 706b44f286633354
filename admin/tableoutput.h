#pragma once
// The listings of the installation tool in three forms: text for a person to read (aligned
// columns under Danish headings), tsv for a program (a header line of the column names, then
// one line per row, tab, line break and backslash escaped as \t, \n, \\) and json (an array
// of objects keyed by the column names, numbers as numbers, a missing value as null).

#include <QList>
#include <QString>
#include <QVariant>

enum class OutputFormat { Text, Tsv, Json };

// The form named on the command line; false for any other name.
bool parseOutputFormat(const QString& name, OutputFormat* format);

struct OutputColumn {
    QString name;    // the tsv header and json key, e.g. PERSON_ID
    QString heading; // the text form's heading
};

// Writes the rows to standard output; a cell is a QString, an int or null (QVariant()).
void printRows(OutputFormat format, const QList<OutputColumn>& columns,
               const QList<QVariantList>& rows);
