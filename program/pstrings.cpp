#include "pstrings.h"

#include "messagebox.h"
#include "stringtable.h"

#include <QHash>

// The program's own texts, joined by the test content's texts (the rights notice and the
// developer's credit of the start screen), which a licensed installation supplies in its
// content folder.
static QHash<int, QString> loadTable()
{
    QHash<int, QString> table =
        tessutil::loadStringTable(QStringLiteral(":/content/program_strings.tsv"));
    table.insert(tessutil::loadStringTable(QStringLiteral(":/KESTRIN/strings.tsv")));
    return table;
}

QString pStr(int id)
{
    static const QHash<int, QString> table = loadTable();
    return table.value(id);
}

int pMessage(QWidget* owner, const QString& text, int style)
{
    return tessutil::messageBox(owner, text, QStringLiteral("KESTRIN"), style);
}
