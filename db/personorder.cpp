#include "personorder.h"

namespace db {

namespace {

// The columns with an order of their own; ID is the primary key.
const char* const kOrderedColumns[] = {"NAME", "SZID",       "PDDATE", "SEX",
                                       "AGE",  "TESTLEADER", "OTHER"};

bool isTextColumn(const QString& column)
{
    return column == u"NAME" || column == u"SZID" || column == u"TESTLEADER" || column == u"OTHER";
}

// A text's key, in capitals: Æ (Ä), Ø (Ö) and Å each become a character that sorts after Z
// and before every letter outside ASCII; É, È, Ê, Ë become E and Ü becomes Y, where a Danish
// list files them. Only A to Z change case on either engine (SQLite's UPPER knows no other
// letters, PostgreSQL's none under the "C" collation), so every other letter sorts by its
// code, alike on both.
QString danishTextKey(const QString& column, bool postgres)
{
    struct Letter {
        const char16_t* letters;
        const char* stand;
    };
    static const Letter letters[] = {
        {u"æÆäÄ", "{"}, {u"øØöÖ", "|"}, {u"åÅ", "}"}, {u"éÉèÈêÊëË", "E"}, {u"üÜ", "Y"},
    };
    QString key = QStringLiteral("COALESCE(%1, '')").arg(column);
    for (const Letter& l : letters)
        for (const QChar letter : QString::fromUtf16(l.letters))
            key = QStringLiteral("REPLACE(%1, '%2', '%3')")
                      .arg(key, QString(letter), QLatin1String(l.stand));
    // PostgreSQL would otherwise change the case of every letter and compare by the
    // database's locale.
    return postgres ? QStringLiteral("UPPER(%1 COLLATE \"C\")").arg(key)
                    : QStringLiteral("UPPER(%1)").arg(key);
}

} // namespace

PersonOrderKey personOrderKey(const QString& column, bool postgres)
{
    if (isTextColumn(column))
        return {danishTextKey(column, postgres), QStringLiteral("?"), OrderKeyKind::Text};
    if (column == u"PDDATE")
        return postgres ? PersonOrderKey{QStringLiteral("COALESCE(PDDATE, DATE '0001-01-01')"),
                                         QStringLiteral("CAST(? AS DATE)"), OrderKeyKind::Date}
                        : PersonOrderKey{QStringLiteral("COALESCE(PDDATE, '')"),
                                         QStringLiteral("?"), OrderKeyKind::Date};
    if (column == u"SEX" || column == u"AGE")
        return {QStringLiteral("COALESCE(%1, -1)").arg(column), QStringLiteral("?"),
                OrderKeyKind::Integer};
    return {QStringLiteral("ID"), QStringLiteral("?"), OrderKeyKind::Integer};
}

QStringList personOrderIndexes(bool postgres)
{
    QStringList statements;
    for (const char* column : kOrderedColumns)
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS PERSONALDATA_BY_%1 ON "
                                     "PERSONALDATA ((%2), ID)")
                          .arg(QLatin1String(column),
                               personOrderKey(QLatin1String(column), postgres).expression);
    return statements;
}

bool hasPersonOrderIndexes(SQLHDBC dbc, bool postgres)
{
    QStringList names;
    for (const char* column : kOrderedColumns)
        names << QStringLiteral("'PERSONALDATA_BY_%1'").arg(QLatin1String(column));
    const QString list = names.join(QStringLiteral(", "));
    // PostgreSQL keeps unquoted names in small letters.
    const QString sql =
        postgres ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE UPPER(indexname) IN (%1) "
                                  "AND schemaname = current_schema()")
                       .arg(list)
                 : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                  "name IN (%1)")
                       .arg(list);
    Statement stmt(dbc);
    IntColumn count;
    if (!stmt.valid() || !fetched(executeAndFetch(stmt, sql, [&] { count.bind(stmt, 1); })))
        return false;
    const bool all = count.get() == static_cast<int>(std::size(kOrderedColumns));
    SQLCloseCursor(stmt);
    return all;
}

} // namespace db
