/*
 * Loads the table on the first call; unknown numbers give empty text.
 */
#include "adminstrings.h"

#include "stringtable.h"

QString adminText(int id)
{
    static const QHash<int, QString> table =
        tessutil::loadStringTable(QStringLiteral(":/kestrin-admin/strings.tsv"));
    return table.value(id);
}
