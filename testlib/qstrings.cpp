#include "qstrings.h"

#include "messagebox.h"
#include "stringtable.h"

#include <QHash>

// The library's own texts, joined by the test content's texts (item texts, respondent
// texts, notices), which a licensed installation supplies in its content folder.
static QHash<int, QString> loadTable()
{
    QHash<int, QString> table = tessutil::loadStringTable(QStringLiteral(":/content/strings.tsv"));
    table.insert(tessutil::loadStringTable(QStringLiteral(":/KESTRIN_q/strings.tsv")));
    return table;
}

QString qStr(int id)
{
    static const QHash<int, QString> table = loadTable();
    return table.value(id);
}

int qMessage(QWidget* owner, const QString& text, int style)
{
    return tessutil::messageBox(owner, text, QStringLiteral("KESTRIN"), style);
}
