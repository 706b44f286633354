#include "qstrings.h"

#include "messagebox.h"
#include "stringtable.h"

#include <QHash>

QString qStr(int id)
{
    static const QHash<int, QString> table =
        tessutil::loadStringTable(QStringLiteral(":/KESTRIN_q/strings.tsv"));
    return table.value(id);
}

int qMessage(QWidget* owner, const QString& text, int style)
{
    return tessutil::messageBox(owner, text, QStringLiteral("KESTRIN"), style);
}
