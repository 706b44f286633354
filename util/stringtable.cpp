/*
 * Parses lines of number, tab and text into a hash, and looks up texts by number in the table from
 * the embedded resource.
 */
#include "stringtable.h"

#include <QFile>

namespace tessutil {

static QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        if (n == u't')
            out += u'\t';
        else if (n == u'n')
            out += u'\n';
        else
            out += n;
    }
    return out;
}

QHash<int, QString> loadStringTable(const QString& path)
{
    QHash<int, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    const QString all = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        // Skips lines without a tab (-1) or with nothing before it (0).
        if (tab <= 0)
            continue;
        bool ok = false;
        const int id = line.left(tab).toInt(&ok);
        // A repeated number keeps its last text.
        if (ok)
            table.insert(id, unescape(line.mid(tab + 1)));
    }
    return table;
}

QString utilString(int id)
{
    // Loaded once, on the first call; an unknown number gives an empty string.
    static const QHash<int, QString> table =
        loadStringTable(QStringLiteral(":/tessutil/strings.tsv"));
    return table.value(id);
}

} // namespace tessutil
