/*
 * Turns rows of QVariant cells into aligned text, tab-separated lines or a JSON array and sends
 * them to standard output as UTF-8. printRows branches on the form that parseOutputFormat found.
 * Text and tsv pass each cell through cellText, whose escaping keeps a row on one line; JSON skips
 * that step and keeps the cell's type. All three forms end in write and one closing flush.
 */
#include "tableoutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

QString escaped(QString text)
{
    // Backslashes go first: the later steps insert backslashes of their own, which would be
    // doubled if this step came after them.
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"));
}

QString cellText(const QVariant& cell)
{
    // A null cell and an empty string both come out as nothing here; only the JSON form keeps them
    // apart.
    return cell.isNull() ? QString() : escaped(cell.toString());
}

void write(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printText(const QList<OutputColumn>& columns, const QList<QVariantList>& rows)
{
    QList<qsizetype> widths;
    for (const OutputColumn& c : columns)
        widths << c.heading.size();
    // Widths are measured on the escaped text, since that is what line prints. A heading of 4
    // characters over a longest cell of 6 gives a column padded to 8.
    for (const QVariantList& row : rows)
        for (qsizetype i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], cellText(row[i]).size());
    auto line = [&](const QStringList& cells) {
        QString out;
        for (qsizetype i = 0; i < cells.size(); ++i)
            out += i + 1 == cells.size() ? cells[i] : cells[i].leftJustified(widths[i] + 2);
        write(out + u'\n');
    };
    QStringList headings;
    for (const OutputColumn& c : columns)
        headings << c.heading;
    line(headings);
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << cellText(cell);
        line(cells);
    }
}

} // namespace

bool parseOutputFormat(const QString& name, OutputFormat* format)
{
    static const struct {
        const char* name;
        OutputFormat format;
    } kFormats[] = {
        {"text", OutputFormat::Text}, {"tsv", OutputFormat::Tsv}, {"json", OutputFormat::Json}};
    // The match is exact, case included; without one *format keeps the value it had.
    for (const auto& f : kFormats)
        if (name == QLatin1String(f.name)) {
            *format = f.format;
            return true;
        }
    return false;
}

void printRows(OutputFormat format, const QList<OutputColumn>& columns,
               const QList<QVariantList>& rows)
{
    if (format == OutputFormat::Text) {
        printText(columns, rows);
    } else if (format == OutputFormat::Tsv) {
        QStringList names;
        for (const OutputColumn& c : columns)
            names << c.name;
        write(names.join(u'\t') + u'\n');
        for (const QVariantList& row : rows) {
            QStringList cells;
            for (const QVariant& cell : row)
                cells << cellText(cell);
            write(cells.join(u'\t') + u'\n');
        }
    } else {
        QJsonArray array;
        for (const QVariantList& row : rows) {
            QJsonObject object;
            // QJsonObject sorts its keys, so they are written in alphabetical order, not in column
            // order.
            for (qsizetype i = 0; i < row.size() && i < columns.size(); ++i)
                object.insert(columns[i].name, row[i].isNull() ? QJsonValue(QJsonValue::Null)
                                                               : QJsonValue::fromVariant(row[i]));
            array.append(object);
        }
        write(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
    }
    std::fflush(stdout);
}
