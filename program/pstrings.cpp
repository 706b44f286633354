#include "pstrings.h"

#include "messagebox.h"
#include "stringtable.h"

#include <QHash>

QString pStr(int id)
{
    static const QHash<int, QString> table =
        tessutil::loadStringTable(QStringLiteral(":/KESTRIN/strings.tsv"));
    return table.value(id);
}

int pMessage(QWidget* owner, const QString& text, int style)
{
    return tessutil::messageBox(owner, text, QStringLiteral("KESTRIN"), style);
}
