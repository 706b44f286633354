/*
 * Fills an ODBC connection template with four values, and splits a finished connection string back
 * into its pairs. walkTemplate is the one reader of placeholders, so the check in
 * uncarriedConnectionValue and the output of formatConnectionString agree on which values a
 * template takes. formatConnectionString runs that check first and builds text only when it
 * answers None. In the other direction, parseConnectionString sorts what connectionPairs yields
 * into named fields.
 */
#include "connectionstring.h"

namespace {

// Blanks inside a value do no harm: "a b" stays bare, while " a" would lose its first character
// when read back. An empty value needs no braces.
bool needsBraces(const QString& value)
{
    return value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
           value.trimmed() != value;
}

// For example, a}b;c becomes {a}}b;c}. An inner '{' stays single, because bracedValue gives only
// '}' a meaning.
QString quoteValue(const QString& value)
{
    if (!needsBraces(value))
        return value;
    QString quoted = value;
    quoted.replace(u"}"_qs, u"}}"_qs);
    return u'{' + quoted + u'}';
}

// Calls `use(place)` for each value the template takes, place 0..3 as in ConnectionValue;
// `text(c)` receives each of the template's own characters.
template <typename Value, typename Text>
void walkTemplate(const QString& templ, Value value, Text text)
{
    // Only "%s" advances this counter; a numbered place leaves it alone, so "%2 %s" yields place 1
    // and then place 0.
    int next = 0;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        // The null character stands in after the last one, so a trailing '%' matches neither form
        // and comes out as text.
        const QChar n = i + 1 < templ.size() ? templ[i + 1] : QChar();
        // Once four have been taken, a further "%s" is passed on as plain text, which keeps the
        // place within the callers' four-element arrays.
        if (templ[i] == u'%' && n == u's' && next < 4) {
            value(next++);
            ++i;
        } else if (templ[i] == u'%' && n >= u'1' && n <= u'4') {
            value(n.unicode() - u'1');
            ++i;
        } else {
            text(templ[i]);
        }
    }
}

// The value in braces that opens at `open`, unwrapped ("}}" is one '}'); *end is set to the
// place after its closing brace (or the end of the string when it has none).
QString bracedValue(const QString& connection, qsizetype open, qsizetype* end)
{
    QString value;
    qsizetype j = open + 1;
    for (; j < connection.size(); ++j) {
        if (connection[j] != u'}') {
            value += connection[j];
        } else if (j + 1 < connection.size() && connection[j + 1] == u'}') {
            value += u'}';
            ++j;
        } else {
            // Steps past the closing brace: for {a}}b};x opened at 0 the value is a}b and *end is
            // 6, the place of the ';'.
            ++j;
            break;
        }
    }
    *end = j;
    return value;
}

} // namespace

bool embeddedDatabaseTemplate(const QString& templ)
{
    return templ.contains(u"SQLite", Qt::CaseInsensitive);
}

ConnectionValue uncarriedConnectionValue(const QString& templ, const QString& database,
                                         const QString& workgroup, const QString& user,
                                         const QString& password)
{
    const QString values[] = {database, workgroup, user, password};
    const bool sqlite = embeddedDatabaseTemplate(templ);
    const bool psqlodbc = templ.contains(u"PostgreSQL", Qt::CaseInsensitive) ||
                          templ.contains(u"psqlodbc", Qt::CaseInsensitive);
    // None follows the four places in the enum, so it is higher than each of them and the
    // comparison below keeps the lowest refused place, whatever order the template names them in.
    int refused = int(ConnectionValue::None);
    walkTemplate(
        templ,
        [&](int place) {
            const QString& v = values[place];
            // With a PostgreSQL template a password a;b is carried as {a;b}, but the same text as
            // the user is refused.
            const bool bracesRead =
                !sqlite && (!psqlodbc || place == int(ConnectionValue::Password));
            // Only places the template names get here, so an awkward workgroup path does not
            // matter to a template that leaves it out.
            const bool carried = !v.contains(QChar(0)) && (bracesRead || !needsBraces(v));
            if (!carried && place < refused)
                refused = place;
        },
        [](QChar) {});
    return ConnectionValue(refused);
}

QString formatConnectionString(const QString& templ, const QString& database,
                               const QString& workgroup, const QString& user,
                               const QString& password)
{
    if (uncarriedConnectionValue(templ, database, workgroup, user, password) !=
        ConnectionValue::None)
        return QString();
    const QString values[] = {database, workgroup, user, password};
    QString out;
    walkTemplate(
        templ, [&](int place) { out += quoteValue(values[place]); }, [&](QChar c) { out += c; });
    return out;
}

QList<ConnectionPair> connectionPairs(const QString& connection)
{
    QList<ConnectionPair> pairs;
    qsizetype i = 0;
    while (i < connection.size()) {
        const qsizetype eq = connection.indexOf(u'=', i);
        // What remains has no '=' and so forms no pair; it is dropped.
        if (eq < 0)
            break;
        ConnectionPair pair;
        pair.key = connection.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        // Blanks are skipped first so that a brace after them still opens a braced value.
        while (j < connection.size() && connection[j].isSpace())
            ++j;
        const bool braced = j < connection.size() && connection[j] == u'{';
        if (braced)
            pair.value = bracedValue(connection, j, &j);
        // The search starts behind the closing brace, so a ';' inside the braces does not end the
        // pair.
        const qsizetype semi = connection.indexOf(u';', j);
        const qsizetype end = semi < 0 ? connection.size() : semi;
        if (!braced)
            pair.value = connection.mid(j, end - j).trimmed();
        // Without a final ';' this lands one past the size, which ends the loop.
        i = end + 1;
        pairs.append(pair);
    }
    return pairs;
}

// Keys arrive in lower case, so plain comparison is enough. When a key or one of its other
// spellings comes twice, the later value wins; keys not listed are ignored, and fields without a
// key stay empty.
ConnectionValues parseConnectionString(const QString& connection)
{
    ConnectionValues v;
    for (const ConnectionPair& pair : connectionPairs(connection)) {
        const QString& key = pair.key;
        const QString& value = pair.value;
        if (key == u"server" || key == u"servername" || key == u"host")
            v.host = value;
        else if (key == u"port")
            v.port = value;
        else if (key == u"database" || key == u"dbname")
            v.database = value;
        else if (key == u"uid" || key == u"username" || key == u"user")
            v.user = value;
        else if (key == u"pwd" || key == u"password")
            v.password = value;
        else if (key == u"sslmode")
            v.sslmode = value;
    }
    return v;
}
