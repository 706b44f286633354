#pragma once
// The installation tool's string table (resources/kestrin-admin/strings.tsv).

#include <QString>

// Text number `id` of the tool's table.
QString adminText(int id);
