#pragma once
#include "tessutil_export.h"

#include <QHash>
#include <QString>

namespace tessutil {

// Reads a string table: one string per line as "number<TAB>text". In the text "\t", "\n"
// and "\\" stand for a tab, a line break and a backslash. Lines that are empty or start
// with '#' are skipped.
TESSUTIL_EXPORT QHash<int, QString> loadStringTable(const QString& path);

// A text of the utility library's own string table.
QString utilString(int id);

} // namespace tessutil
