/*
 * Turns the stored tests into a table with one line per test, tab-separated or CSV, and builds the
 * codebook that describes its columns and a short audit text. The selected groups steer all of it:
 * columns() lays out the columns for the header and the codebook, while appendRowLine repeats that
 * order by hand, so the two must be changed together. exportTests drives a run: header first, then
 * the norm table when scores are wanted, then the statement, whose rows are fetched, checked,
 * scored and written one at a time. The separator rules of both formats sit in LineWriter, and
 * what went wrong is collected in the ExportResult.
 */
#include "exportfile.h"

#include "batchscoring.h"
#include "content.h"
#include "odbc.h"
#include "storedrow.h"
#include "stringtable.h"

#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QStringList>
#include <charconv>
#include <cstring>
#include <optional>

namespace exportfile {

const int kGroupStringIds[kGroupCount] = {17, 20, 19, 18, 23, 21, 22, 24, 51, 52, 53};

// The order of the selected columns is a contract with ExportColumns::bind, which numbers its
// columns by position; a column added here needs its binding at the same place. The last one,
// PASECDATA_COUNT, ends up in the row's inpatientStatus.
const char* const kExportStatement =
    "SELECT ID, NAME, SZID, SEX, AGE, TESTLEADER, OTHER, TESTDATE, ANSWERS, PASECDATA_COUNT "
    "FROM PERSONALDATA, PASECDATA WHERE ID = PERSONALDATA_ID AND MODE=9 ORDER BY ID";

namespace {

// Header and data lines both count the items up to this number, which keeps the answers under
// their own column names.
constexpr int kItems = 175;

// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kHighBytes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a code point, or 0 when the code page has none.
char windows1252(char32_t c)
{
    // These ranges have the same numbers in Unicode and Windows-1252. U+0000 comes back as 0 too,
    // the same value as "none", so a caller has to look at the character to tell the two apart.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The place in the table gives the byte: 0x2122 stands at index 25 and becomes 0x80 + 25 =
    // 0x99. The zero entries are skipped, as they mark bytes without a character.
    for (int i = 0; i < 32; ++i)
        if (kHighBytes[i] != 0 && kHighBytes[i] == c)
            return static_cast<char>(0x80 + i);
    return 0;
}

// Pads one-digit values only: 7 gives "07" and 12 gives "12". A negative or longer number is
// written as it is, without being cut.
void appendTwoDigits(std::string& out, int value)
{
    if (value >= 0 && value < 10)
        out += '0';
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// The test date as DD-MM-YYYY; nothing for a row without one.
void appendDate(std::string& out, const ExportRow& row)
{
    // A row without a date adds nothing here, but its field is still closed by the LineWriter, so
    // the columns after it keep their places.
    if (row.hasDate) {
        appendTwoDigits(out, row.day);
        out += '-';
        appendTwoDigits(out, row.month);
        out += '-';
        char buffer[16];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, row.year);
        // Pads the year to four digits: 987 has three, so one zero is added and "0987" results.
        // The lower limit of 0 keeps a longer year from turning into a huge unsigned count.
        out.append(size_t(std::max(0, 4 - int(end - buffer))), '0');
        out.append(buffer, end);
    }
}

void appendDigits(std::string& out, long value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// Appends a text as a CSV field: UTF-8 as stored, in double quotes (each one inside doubled)
// when it holds a comma, a double quote, CR or LF.
void appendCsvText(std::string& out, QStringView text)
{
    // The search can go byte by byte because UTF-8 builds its multi-byte characters from bytes of
    // 0x80 and above; a comma or quote byte is therefore always the character itself.
    const QByteArray bytes = text.toUtf8();
    const bool quoted =
        bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n');
    if (!quoted) {
        out.append(bytes.constData(), size_t(bytes.size()));
        return;
    }
    // Line breaks stay in the text here, unlike in the tab-separated file, since the quotes hold
    // them inside the field. The text a"b is written as "a""b".
    out += '"';
    for (const char c : bytes) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// The fields of one line in the file's format: in the tab-separated file each field is
// followed by a tab; in CSV the fields are separated by commas.
class LineWriter {
  public:
    // One writer serves one line, because the field count that places the commas is never reset.
    // CSV is always UTF-8, whatever encoding was asked for.
    LineWriter(std::string& out, Encoding encoding, Format format)
        : m_out(out), m_encoding(format == Format::Csv ? Encoding::Utf8 : encoding),
          m_csv(format == Format::Csv)
    {
    }
    // Like the other field methods, it writes between begin() and finish(): begin() sets the comma
    // before a CSV field, finish() the tab after a tab-separated one.
    void number(long value)
    {
        begin();
        appendDigits(m_out, value);
        finish();
    }
    // A field whose characters never need quoting (digits, answer codes, a date), written by
    // `write`.
    template <typename Write> void plain(Write write)
    {
        // Nothing checks what the callback writes, so it must keep separators and line breaks out
        // of the field itself, as appendAnswer does.
        begin();
        write(m_out);
        finish();
    }
    // A text field; 1 when a character was replaced by "?".
    int text(QStringView text)
    {
        begin();
        bool replaced = false;
        if (m_csv)
            appendCsvText(m_out, text);
        else
            replaced = appendText(m_out, text, m_encoding);
        finish();
        // The result counts fields, not characters: a name with three replaced characters adds 1.
        // CSV gives 0, since UTF-8 needs no replacement.
        return replaced ? 1 : 0;
    }
    void end() { m_out += "\r\n"; }

  private:
    void begin()
    {
        // The count is raised only for CSV, where the first field finds 0 and gets no comma. Three
        // fields give a,b,c with nothing at the end, while the tab-separated line has a tab after
        // its last field too.
        if (m_csv && m_fields++ > 0)
            m_out += ',';
    }
    void finish()
    {
        if (!m_csv)
            m_out += '\t';
    }

    std::string& m_out;
    Encoding m_encoding;
    bool m_csv;
    int m_fields = 0;
};

// The stored answer of an item; a byte that would end the field or the line, or is no ASCII
// character, as "?". A short answer string leaves its missing items empty, never shifting a
// column.
void appendAnswer(std::string& out, const QByteArray& answers, int item, bool csv)
{
    // Items are used directly as indexes, so item 1 is the byte at index 1 and the byte at index 0
    // is not exported. A string of 100 bytes thus fills items 1 to 99 and leaves 100 to 175 empty.
    if (item >= answers.size())
        return;
    const char a = answers[item];
    const bool separator = a == '\t' || (csv && (a == ',' || a == '"'));
    // A lone byte of 0x80 or above would not be valid UTF-8, and a separator would shift the
    // columns that follow. Comma and double quote count as separators only in CSV, because answers
    // are written there without quoting.
    out +=
        (static_cast<unsigned char>(a) < 0x80 && !separator && a != '\r' && a != '\n' && a != '\0')
            ? a
            : '?';
}

const char* const kRawPrefix = "R_";
const char* const kBaseRatePrefix = "EB_";

// The codebook's texts (resources/export/strings.tsv).
enum CodebookText : int {
    TxtHeadName = 8000, // KOLONNE ... NORMSÆT: the codebook's header, 8000..8009
    TxtTypes = 8010,    // heltal, kode, tekst, dato: in ColumnType order
    TxtLabelId = 8020,
    TxtLabelGroups = 8021, // the person groups 0..7 in group order
    TxtLabelItem = 8029,
    TxtLabelRaw = 8030,
    TxtLabelBaseRate = 8031,
    TxtValuesSex = 8040,
    TxtValuesInpatient = 8041,
    TxtValuesAnswer = 8042,
    TxtValuesRange = 8043,
    TxtValuesNoDate = 8044,
    TxtUnitYears = 8050,
    TxtUnitDate = 8051,
    TxtUnitPoints = 8052,
    TxtFormatTab = 8060,
    TxtFormatCsv = 8061,
    TxtEncodingWindows1252 = 8062,
    TxtEncodingUtf8 = 8063,
    TxtLineEnds = 8064,
    TxtAuditGroups = 8070, // the eleven groups in group order, as the export list names them
    TxtAuditTests = 8081,
};
// Must equal the number of fields that codebook() writes for each column, or the header and the
// lines below it no longer match.
constexpr int kCodebookFields = 10;

QString codebookText(int id)
{
    // Loaded at the first call and kept for the rest of the program. An id that is not in the
    // table gives an empty text, not an error.
    static const QHash<int, QString> table =
        tessutil::loadStringTable(QStringLiteral(":/export/strings.tsv"));
    return table.value(id);
}

// The allowed values of a column with their meanings, and its unit.
std::pair<QString, QString> valuesAndUnit(const Column& column)
{
    // The two arg calls fill the lowest-numbered place marker first, so the text receives `from`
    // and then `to`.
    const auto range = [](int from, int to) {
        return codebookText(TxtValuesRange).arg(from).arg(to);
    };
    switch (column.group) {
    case GroupAge:
        return {{}, codebookText(TxtUnitYears)};
    case GroupSex:
        return {codebookText(TxtValuesSex), {}};
    case GroupInpatient:
        return {codebookText(TxtValuesInpatient), {}};
    case GroupDate:
        return {codebookText(TxtValuesNoDate), codebookText(TxtUnitDate)};
    case GroupAnswers:
        return {codebookText(TxtValuesAnswer), {}};
    case GroupRawScores:
        return {{}, codebookText(TxtUnitPoints)};
    case GroupBaseRates:
        // After the adjustments X lies in 0..100 and the scales from 1 on in 0..115; Y and Z
        // are the norm table's values as stored.
        if (column.number == ScaleX)
            return {range(0, 100), {}};
        if (column.number >= kFirstClinicalScale)
            return {range(0, 115), {}};
        return {};
    default:
        return {};
    }
}

QString columnLabel(const Column& column)
{
    // The id column belongs to no group and carries -1. It must be handled first, since -1 would
    // also pass the next test and pick the text just before the group labels.
    if (column.group < 0)
        return codebookText(TxtLabelId);
    if (column.group <= GroupDate)
        return codebookText(TxtLabelGroups + column.group);
    if (column.group == GroupAnswers)
        return codebookText(TxtLabelItem).arg(column.number);
    return codebookText(column.group == GroupRawScores ? TxtLabelRaw : TxtLabelBaseRate)
        .arg(QLatin1String(scaleCode(column.number)));
}

} // namespace

void appendNumber(std::string& out, long value)
{
    // The tab is written whatever the file format, so this suits only the tab-separated form;
    // LineWriter places the separators where CSV is possible.
    appendDigits(out, value);
    out += '\t';
}

bool appendText(std::string& out, QStringView text, Encoding encoding)
{
    bool replaced = false;
    if (encoding == Encoding::Utf8) {
        // Every character as it is (a U+FEFF too, anywhere in the text); only the field and
        // line separators become blanks.
        QString plain = text.toString();
        // A tab or line break within a text would start a new field or line, and this format has
        // no quoting to protect it. Each becomes one blank, so CR LF leaves two.
        for (QChar& c : plain)
            if (c == u'\t' || c == u'\r' || c == u'\n')
                c = u' ';
        const QByteArray bytes = plain.toUtf8();
        out.append(bytes.constData(), size_t(bytes.size()));
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A character beyond U+FFFF takes two UTF-16 units. Joining them gives one "?" for the
        // character instead of two, and the extra step of i passes over the second unit.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (c == u'\t' || c == u'\r' || c == u'\n') {
            out += ' ';
            continue;
        }
        const char b = windows1252(c);
        // A result of 0 means "no such byte" unless the character was U+0000 itself, which is
        // written as a zero byte and not reported as replaced.
        if (b == 0 && c != 0) {
            out += '?';
            replaced = true;
        } else {
            out += b;
        }
    }
    return replaced;
}

std::vector<Column> columns(const Groups& groups)
{
    // Both arrays are indexed by the group number, so their entries must follow the order of the
    // groups.
    static const char* const kPersonNames[8] = {
        "NAVN",      "ALDER",       "KON_1M2K", "TESTSTED", "INDL\u00c6GGELSE_123",
        "TESTLEDER", "\u00d8VRIGT", "TESTDATO"};
    static const ColumnType kPersonTypes[8] = {
        ColumnType::Text, ColumnType::Integer, ColumnType::Code, ColumnType::Text,
        ColumnType::Code, ColumnType::Text,    ColumnType::Text, ColumnType::Date};
    std::vector<Column> out;
    // The id comes first and cannot be deselected, so a line can be traced to its test whatever
    // groups are chosen.
    out.push_back({QStringLiteral("NID"), -1, ColumnType::Integer, 0});
    for (int g = GroupName; g <= GroupDate; ++g)
        if (groups.test(size_t(g)))
            out.push_back({QString::fromUtf8(kPersonNames[g]), g, kPersonTypes[g], 0});
    if (groups.test(GroupAnswers))
        for (int item = 1; item <= kItems; ++item)
            out.push_back({QStringLiteral("I%1").arg(item, 2, 10, QLatin1Char('0')), GroupAnswers,
                           ColumnType::Code, item});
    for (const int g : {int(GroupRawScores), int(GroupBaseRates)}) {
        if (!groups.test(size_t(g)))
            continue;
        // The loop starts after V, whose score is not exported. That leaves 27 columns per score
        // group, so a selection of all groups gives 1 + 8 + 175 + 2 x 27 = 238 columns.
        for (int scale = ScaleX; scale < kScaleCount; ++scale)
            out.push_back({QLatin1String(g == GroupRawScores ? kRawPrefix : kBaseRatePrefix) +
                               QLatin1String(scaleCode(scale)),
                           g, ColumnType::Integer, scale});
    }
    return out;
}

std::string headerLine(const Groups& groups, Encoding encoding, Format format)
{
    std::string line;
    LineWriter writer(line, encoding, format);
    for (const Column& column : columns(groups))
        writer.text(column.name);
    writer.end();
    return line;
}

// Adds to `line` without clearing it, so a caller that reuses the string must empty it first. When
// a score group is selected, `score` must be given; with nullptr those fields are left out and the
// line is shorter than the header.
int appendRowLine(std::string& line, const ExportRow& row, const ScoreRecord* score,
                  const Groups& groups, Encoding encoding, Format format)
{
    int replaced = 0;
    LineWriter writer(line, encoding, format);
    writer.number(row.id);
    if (groups.test(GroupName))
        replaced += writer.text(row.name);
    if (groups.test(GroupAge))
        writer.number(row.age);
    if (groups.test(GroupSex))
        writer.number(row.sex);
    if (groups.test(GroupPlace))
        replaced += writer.text(row.szid);
    if (groups.test(GroupInpatient))
        writer.number(row.inpatientStatus);
    if (groups.test(GroupLeader))
        replaced += writer.text(row.testleader);
    if (groups.test(GroupOther))
        replaced += writer.text(row.other);
    if (groups.test(GroupDate))
        writer.plain([&row](std::string& out) { appendDate(out, row); });
    if (groups.test(GroupAnswers)) {
        const bool csv = format == Format::Csv;
        for (int item = 1; item <= kItems; ++item)
            writer.plain(
                [&row, item, csv](std::string& out) { appendAnswer(out, row.answers, item, csv); });
    }
    if (score && groups.test(GroupRawScores))
        for (int scale = ScaleX; scale < kScaleCount; ++scale)
            writer.number(score->iRaw[scale]);
    if (score && groups.test(GroupBaseRates))
        for (int scale = ScaleX; scale < kScaleCount; ++scale)
            writer.number(score->iBR_value[scale]);
    writer.end();
    return replaced;
}

std::string codebook(const Groups& groups, Encoding encoding, Format format)
{
    const bool csv = format == Format::Csv;
    const QString fileFormat = codebookText(csv ? TxtFormatCsv : TxtFormatTab);
    // Follows the rule of LineWriter that CSV is UTF-8, so the codebook names the encoding the
    // file really has and not the one asked for.
    const QString fileEncoding =
        codebookText(csv || encoding == Encoding::Utf8 ? TxtEncodingUtf8 : TxtEncodingWindows1252);
    const QString lineEnds = codebookText(TxtLineEnds);
    const QString normSet = QString::fromUtf8(content::kNormSetName);

    std::string out;
    // Every field as UTF-8 with tabs and line breaks as blanks, a tab between fields.
    const auto line = [&out](const QStringList& fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += '\t';
            appendText(out, fields[i], Encoding::Utf8);
        }
        out += "\r\n";
    };
    QStringList header;
    for (int i = 0; i < kCodebookFields; ++i)
        header << codebookText(TxtHeadName + i);
    line(header);
    for (const Column& column : columns(groups)) {
        const auto [values, unit] = valuesAndUnit(column);
        line({column.name, column.group < 0 ? QString() : QString::number(column.group),
              columnLabel(column), codebookText(TxtTypes + int(column.type)), values, unit,
              fileFormat, fileEncoding, lineEnds, normSet});
    }
    return out;
}

QString auditDetail(const Groups& groups, long tests, const QString& file)
{
    QStringList names;
    for (int g = 0; g < kGroupCount; ++g)
        if (groups.test(size_t(g)))
            names << codebookText(TxtAuditGroups + g);
    // Three parts with tabs between them: the group names joined by "; ", the number of tests and
    // the file.
    return names.join(QStringLiteral("; ")) + u'\t' + codebookText(TxtAuditTests).arg(tests) +
           u'\t' + file;
}

QString codebookPathBeside(const QString& exportPath)
{
    const QFileInfo info(exportPath);
    // Only the last suffix is dropped: "out/data.2.csv" gives "out/data.2.codebook.tsv".
    const QString name = info.completeBaseName() + QStringLiteral(".codebook.tsv");
    const qsizetype slash = exportPath.lastIndexOf(u'/');
    // The folder is cut from the path as given, slash included, so a relative path stays relative.
    // Without a slash the bare name is the result.
    return slash < 0 ? name : exportPath.left(slash + 1) + name;
}

namespace {

// The export statement's result columns, in its order.
struct ExportColumns {
    // ODBC writes each fetched row straight into the bound buffers, so after bind() this object
    // must stay where it is for as long as rows are fetched.
    db::IntColumn id, sex, age, status;
    db::TextColumn name, szid, leader, other;
    db::DateColumn date;
    db::LongTextColumn answers;

    // Binds each column; `failed(stmt)` for each that cannot be bound, right after it.
    template <typename Failed> void bind(SQLHSTMT stmt, Failed failed)
    {
        int column = 0;
        // The list is in the order of the statement's columns, and the number is raised before
        // each use because ODBC counts result columns from 1. A failed binding does not stop the
        // others.
        for (const auto& bind : std::initializer_list<std::function<SQLRETURN(SQLUSMALLINT)>>{
                 [&](SQLUSMALLINT c) { return id.bind(stmt, c); },
                 [&](SQLUSMALLINT c) { return name.bind(stmt, c); },
                 [&](SQLUSMALLINT c) { return szid.bind(stmt, c); },
                 [&](SQLUSMALLINT c) { return sex.bind(stmt, c); },
                 [&](SQLUSMALLINT c) { return age.bind(stmt, c); },
                 [&](SQLUSMALLINT c) { return leader.bind(stmt, c); },
                 [&](SQLUSMALLINT c) { return other.bind(stmt, c); },
                 [&](SQLUSMALLINT c) { return date.bind(stmt, c); },
                 [&](SQLUSMALLINT c) { return answers.bind(stmt, c); },
                 [&](SQLUSMALLINT c) { return status.bind(stmt, c); }})
            if (!db::succeeded(bind(SQLUSMALLINT(++column))))
                failed(stmt);
    }

    // The fetched row.
    void read(ExportRow& row) const
    {
        row.id = id.get();
        row.name = name.value();
        row.szid = szid.value();
        row.sex = sex.get();
        row.age = age.get();
        row.testleader = leader.value();
        row.other = other.value();
        // A NULL date is known only by its indicator; day, month and year are copied regardless
        // and mean something only when hasDate is true.
        row.hasDate = date.indicator != SQL_NULL_DATA;
        row.day = date.value.day;
        row.month = date.value.month;
        row.year = date.value.year;
        row.answers = answers.bytes();
        row.inpatientStatus = status.get();
    }
};

// Whether the progress callback, told every progressEvery rows, asks to stop after `rows`.
bool progressStops(const ExportHooks& hooks, long rows)
{
    // The test for a positive interval must come before the remainder, which would otherwise
    // divide by zero. With an interval of 100 the callback is asked at 100, 200 and so on, and its
    // false means stop.
    return hooks.progress && hooks.progressEvery > 0 && rows % hooks.progressEvery == 0 &&
           !hooks.progress(rows);
}

} // namespace

long countCompletedTests(SQLHDBC dbc)
{
    db::Statement stmt(dbc);
    db::IntColumn count;
    // The steps depend on each other and the first failure ends the chain. The result -1 keeps
    // "could not be counted" apart from a true count of 0.
    if (!stmt.valid() ||
        !db::succeeded(
            db::execDirect(stmt, QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE MODE=9"))) ||
        !db::succeeded(count.bind(stmt, 1)) || !db::fetched(SQLFetch(stmt)))
        return -1;
    return count.get();
}

ExportResult exportTests(SQLHENV env, SQLHDBC dbc, const Groups& groups, Encoding encoding,
                         QIODevice& out, const ExportHooks& hooks, Format format)
{
    ExportResult result;
    auto write = [&](const std::string& text) {
        // A short write counts as a failure, and the flag is never taken back, so each later call
        // reports failure as well.
        if (out.write(text.data(), qint64(text.size())) != qint64(text.size()))
            result.writeFailed = true;
        return !result.writeFailed;
    };
    // Records the failure even when there is no callback to show it. It does not end the export by
    // itself and can be called more than once in a run.
    auto failed = [&](SQLHSTMT stmt) {
        result.databaseFailed = true;
        if (hooks.showDbError)
            hooks.showDbError(stmt);
    };
    // The header goes out before the database is touched: an output that cannot be written ends
    // the export here, and an export without tests still has its column names.
    if (!write(headerLine(groups, encoding, format)))
        return result;

    // The norm table once, before the export statement.
    std::optional<BatchScorer> scorer;
    if (needsScoring(groups)) {
        // Works on a copy of the hooks' context, so that scoring uses the same connection as the
        // export whatever the hooks carried.
        ScoringContext context = hooks.scoring;
        context.env = env;
        context.dbc = dbc;
        scorer.emplace(context);
    }

    db::Statement stmt(dbc);
    if (!stmt.valid())
        failed(SQL_NULL_HSTMT);
    ExportColumns columns;
    if (stmt.valid()) {
        if (!db::succeeded(db::execDirect(stmt, QString::fromLatin1(kExportStatement))))
            failed(stmt);
        columns.bind(stmt, failed);
    }

    ExportRow row;
    ScoreRecord record;
    std::string line;
    line.reserve(2048);
    SQLRETURN rc = SQL_SUCCESS;
    // The last fetch result is kept in rc, because after the loop it tells a normal end
    // (SQL_NO_DATA) from a broken read.
    while (stmt.valid() && db::fetched(rc = SQLFetch(stmt))) {
        columns.read(row);
        // A damaged answer string would be written and scored as if it were answers.
        if (!isStoredAnswerForm(row.answers)) {
            // The row's id is reported instead of its data. The row is not counted in result.rows
            // and does not move the progress on.
            result.damagedRows.push_back(row.id);
            continue;
        }
        if (scorer)
            scorer->score(record, row.answers, row.sex, row.inpatientStatus);
        line.clear();
        result.replacedFields +=
            appendRowLine(line, row, scorer ? &record : nullptr, groups, encoding, format);
        if (!write(line))
            break;
        // Counted only after the write succeeded, so the total holds just the lines the output
        // accepted.
        ++result.rows;
        if (progressStops(hooks, result.rows)) {
            result.cancelled = true;
            break;
        }
    }
    // After a failed write or a cancellation rc still holds the success of the last fetch, which
    // must not be reported as a database failure. An invalid statement has already been reported
    // above.
    if (stmt.valid() && !result.writeFailed && !result.cancelled && rc != SQL_NO_DATA)
        failed(stmt);
    if (scorer)
        result.testsWithFailedLookup = scorer->testsWithFailedLookup();
    // Reached after a cancellation or a failed row as well, so the transaction opened by reading
    // does not stay open.
    db::commit(env, dbc);
    return result;
}

bool parseGroups(const QString& text, Groups* groups)
{
    // The old selection is cleared first, and a faulty text can leave some groups set, so the
    // result is usable only when true is returned.
    groups->reset();
    if (text.trimmed() == u"all") {
        groups->set();
        return true;
    }
    const QStringList parts = text.split(u',');
    for (const QString& part : parts) {
        bool ok = false;
        const int g = part.trimmed().toInt(&ok);
        // Blanks around a number are accepted and a repeated number does no harm: "0, 2, 2"
        // selects groups 0 and 2. An empty part fails, so "" and "1," are refused, as is "all"
        // within a list.
        if (!ok || g < 0 || g >= kGroupCount)
            return false;
        groups->set(size_t(g));
    }
    return groups->any();
}

} // namespace exportfile
