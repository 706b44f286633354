/*
 * Writes tests as tab-separated text, a header line and then one line per test. The norm table is
 * read first when scores are wanted; after that each row is fetched, checked, scored if needed,
 * built in a reused buffer and written before the next fetch. The header and the row lines must
 * put out the same groups in the same order, since nothing else ties a value to its column. Write
 * failures, cancellation and database errors come back as flags in the result.
 */
#include "exportfile.h"

#include "batchscoring.h"
#include "odbc.h"
#include "storedrow.h"

#include <QIODevice>
#include <charconv>
#include <cstring>
#include <optional>

namespace exportfile {

const int kGroupStringIds[kGroupCount] = {17, 20, 19, 18, 23, 21, 22, 24, 51, 52, 53};

// ExportColumns::bind goes by position, so a column added, removed or moved here needs the same
// change there.
const char* const kExportStatement =
    "SELECT ID, NAME, SZID, SEX, AGE, TESTLEADER, OTHER, TESTDATE, ANSWERS, PASECDATA_COUNT "
    "FROM PERSONALDATA, PASECDATA WHERE ID = PERSONALDATA_ID AND MODE=9 ORDER BY ID";

namespace {

constexpr int kItems = 175;

// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kHighBytes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a code point, or 0 when the code page has none.
char windows1252(char32_t c)
{
    // Outside 0x80 to 0x9F the code page and the first 256 Unicode code points have the same
    // numbers.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The index is the byte less 0x80: the euro sign, 0x20AC, stands at index 0 and gives byte
    // 0x80. The test for 0 skips the undefined bytes.
    for (int i = 0; i < 32; ++i)
        if (kHighBytes[i] != 0 && kHighBytes[i] == c)
            return static_cast<char>(0x80 + i);
    return 0;
}

void appendTwoDigits(std::string& out, int value)
{
    // Pads to at least two digits: 7 becomes 07, while 175 stays as it is.
    if (value >= 0 && value < 10)
        out += '0';
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void appendDate(std::string& out, const ExportRow& row)
{
    if (row.hasDate) {
        appendTwoDigits(out, row.day);
        out += '-';
        appendTwoDigits(out, row.month);
        out += '-';
        char buffer[16];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, row.year);
        // Pads the year to four digits, 987 to 0987. The max keeps a longer year from giving a
        // negative count, which would become huge as a size_t.
        out.append(size_t(std::max(0, 4 - int(end - buffer))), '0');
        out.append(buffer, end);
    }
    // Written without a date too, so that the column stays in place, empty.
    out += '\t';
}

// A text field with its tab; 1 when a character was replaced.
int appendField(std::string& out, const QString& text, Encoding encoding)
{
    const bool replaced = appendText(out, text, encoding);
    out += '\t';
    return replaced ? 1 : 0;
}

const char* const kRawPrefix = "R_";
const char* const kBaseRatePrefix = "EB_";

} // namespace

void appendNumber(std::string& out, long value)
{
    // Room for the 20 characters of the longest signed 64-bit number.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
    out += '\t';
}

bool appendText(std::string& out, QStringView text, Encoding encoding)
{
    bool replaced = false;
    if (encoding == Encoding::Utf8) {
        // Every character as it is (a U+FEFF too, anywhere in the text); only the field and
        // line separators become blanks.
        QString plain = text.toString();
        for (QChar& c : plain)
            if (c == u'\t' || c == u'\r' || c == u'\n')
                c = u' ';
        const QByteArray bytes = plain.toUtf8();
        out.append(bytes.constData(), size_t(bytes.size()));
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is joined into one code point, so a character outside the code page's
        // reach becomes one "?" and not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (c == u'\t' || c == u'\r' || c == u'\n') {
            out += ' ';
            continue;
        }
        const char b = windows1252(c);
        // The byte 0 is also the proper result for U+0000, so only another character that gives 0
        // counts as replaced.
        if (b == 0 && c != 0) {
            out += '?';
            replaced = true;
        } else {
            out += b;
        }
    }
    return replaced;
}

std::string headerLine(const Groups& groups, Encoding encoding)
{
    // Indexed by group number in the loop below, so the names must follow the order of the groups
    // from GroupName to GroupDate.
    static const char* const kPersonNames[8] = {
        "NAVN",      "ALDER",       "KON_1M2K", "TESTSTED", "INDL\u00c6GGELSE_123",
        "TESTLEDER", "\u00d8VRIGT", "TESTDATO"};
    std::string line = "NID\t";
    for (int g = GroupName; g <= GroupDate; ++g)
        if (groups.test(g))
            appendField(line, QString::fromUtf8(kPersonNames[g]), encoding);
    if (groups.test(GroupAnswers)) {
        for (int item = 1; item <= kItems; ++item) {
            line += 'I';
            // The names run from I01 to I99 and on to I175.
            appendTwoDigits(line, item);
            line += '\t';
        }
    }
    // All raw scores come before all base rates, as in appendRowLine.
    for (const int g : {int(GroupRawScores), int(GroupBaseRates)}) {
        if (!groups.test(g))
            continue;
        // V is left out by starting at ScaleX, which gives 27 columns for each of the two groups.
        for (int scale = ScaleX; scale < kScaleCount; ++scale) {
            line += g == GroupRawScores ? kRawPrefix : kBaseRatePrefix;
            line += scaleCode(scale);
            line += '\t';
        }
    }
    // Each field brings its own tab, so the line ends in a tab before the line break; the row
    // lines do the same.
    line += "\r\n";
    return line;
}

// Appends to the line without clearing it. The result counts fields, not characters: a name with
// three replaced characters adds 1.
int appendRowLine(std::string& line, const ExportRow& row, const ScoreRecord* score,
                  const Groups& groups, Encoding encoding)
{
    int replaced = 0;
    appendNumber(line, row.id);
    if (groups.test(GroupName))
        replaced += appendField(line, row.name, encoding);
    if (groups.test(GroupAge))
        appendNumber(line, row.age);
    if (groups.test(GroupSex))
        appendNumber(line, row.sex);
    if (groups.test(GroupPlace))
        replaced += appendField(line, row.szid, encoding);
    if (groups.test(GroupInpatient))
        appendNumber(line, row.inpatientStatus);
    if (groups.test(GroupLeader))
        replaced += appendField(line, row.testleader, encoding);
    if (groups.test(GroupOther))
        replaced += appendField(line, row.other, encoding);
    if (groups.test(GroupDate))
        appendDate(line, row);
    if (groups.test(GroupAnswers)) {
        // Item numbers index the string directly, so its byte 0 is not exported and a full set of
        // 175 answers needs 176 bytes.
        for (int item = 1; item <= kItems; ++item) {
            // A short answer string leaves its missing items empty, never shifting a column.
            if (item < row.answers.size()) {
                const char a = row.answers[item];
                // A byte that would break the line or is not ASCII becomes "?". This does not add
                // to the count of replaced fields.
                line += (static_cast<unsigned char>(a) < 0x80 && a != '\t' && a != '\r' &&
                         a != '\n' && a != '\0')
                            ? a
                            : '?';
            }
            line += '\t';
        }
    }
    // A score is needed whenever one of the two score groups is chosen; with a null one the line
    // would lack columns that the header names.
    if (score && groups.test(GroupRawScores))
        for (int scale = ScaleX; scale < kScaleCount; ++scale)
            appendNumber(line, score->iRaw[scale]);
    if (score && groups.test(GroupBaseRates))
        for (int scale = ScaleX; scale < kScaleCount; ++scale)
            appendNumber(line, score->iBR_value[scale]);
    line += "\r\n";
    return replaced;
}

namespace {

// The export statement's result columns, in its order.
struct ExportColumns {
    // The driver writes into the bound members at every fetch, so the object has to stay in place
    // from bind to the last fetch.
    db::IntColumn id, sex, age, status;
    db::TextColumn name, szid, leader, other;
    db::DateColumn date;
    db::LongTextColumn answers;

    // Binds each column; `failed(stmt)` for each that cannot be bound, right after it.
    template <typename Failed> void bind(SQLHSTMT stmt, Failed failed)
    {
        // Result columns count from 1, hence the increment before use. The list below has to
        // follow the order of the SELECT.
        int column = 0;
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
        // For a null date the day, month and year copied below carry no meaning; hasDate tells
        // readers to ignore them.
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
    // With progressEvery at 100 the callback runs at 100, 200 and so on. Testing it for more than
    // 0 first also prevents a division by zero.
    return hooks.progress && hooks.progressEvery > 0 && rows % hooks.progressEvery == 0 &&
           !hooks.progress(rows);
}

} // namespace

long countCompletedTests(SQLHDBC dbc)
{
    db::Statement stmt(dbc);
    db::IntColumn count;
    // Each step runs only if the one before it succeeded. The -1 keeps a failure apart from a
    // count of 0.
    if (!stmt.valid() ||
        !db::succeeded(
            db::execDirect(stmt, QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE MODE=9"))) ||
        !db::succeeded(count.bind(stmt, 1)) || !db::fetched(SQLFetch(stmt)))
        return -1;
    return count.get();
}

ExportResult exportTests(SQLHENV env, SQLHDBC dbc, const Groups& groups, Encoding encoding,
                         QIODevice& out, const ExportHooks& hooks)
{
    ExportResult result;
    auto write = [&](const std::string& text) {
        // A partial write counts as a failure, and the flag is never cleared again.
        if (out.write(text.data(), qint64(text.size())) != qint64(text.size()))
            result.writeFailed = true;
        return !result.writeFailed;
    };
    auto failed = [&](SQLHSTMT stmt) {
        // Set even when no callback is there to report the error.
        result.databaseFailed = true;
        if (hooks.showDbError)
            hooks.showDbError(stmt);
    };
    if (!write(headerLine(groups, encoding)))
        return result;

    // The norm table once, before the export statement.
    std::optional<BatchScorer> scorer;
    if (needsScoring(groups)) {
        // The copy keeps the callbacks of the hooks but works on the connection passed to this
        // function.
        ScoringContext context = hooks.scoring;
        context.env = env;
        context.dbc = dbc;
        scorer.emplace(context);
    }

    db::Statement stmt(dbc);
    // There is no statement to read an error from, so the null handle is passed on.
    if (!stmt.valid())
        failed(SQL_NULL_HSTMT);
    ExportColumns columns;
    if (stmt.valid()) {
        if (!db::succeeded(db::execDirect(stmt, QString::fromLatin1(kExportStatement))))
            failed(stmt);
        // Binding is tried even when the statement failed, so one export can report several
        // errors.
        columns.bind(stmt, failed);
    }

    ExportRow row;
    ScoreRecord record;
    std::string line;
    line.reserve(2048);
    SQLRETURN rc = SQL_SUCCESS;
    // rc outlives the loop, so that the end of the data can be told from a failed fetch
    // afterwards.
    while (stmt.valid() && db::fetched(rc = SQLFetch(stmt))) {
        columns.read(row);
        // A damaged answer string would be written and scored as if it were answers.
        if (!isStoredAnswerForm(row.answers)) {
            // The row's id is kept for the caller; the row is neither written nor counted in rows.
            result.damagedRows.push_back(row.id);
            continue;
        }
        if (scorer)
            scorer->score(record, row.answers, row.sex, row.inpatientStatus);
        line.clear();
        result.replacedFields +=
            appendRowLine(line, row, scorer ? &record : nullptr, groups, encoding);
        if (!write(line))
            break;
        // Counted only after the line has been written, so the progress callback sees finished
        // rows.
        ++result.rows;
        if (progressStops(hooks, result.rows)) {
            result.cancelled = true;
            break;
        }
    }
    // After a failed write or a cancellation the last fetch was a good one, so rc says nothing
    // about a database error then.
    if (stmt.valid() && !result.writeFailed && !result.cancelled && rc != SQL_NO_DATA)
        failed(stmt);
    if (scorer)
        result.testsWithFailedLookup = scorer->testsWithFailedLookup();
    // Reached after a cancellation or a failed row write as well.
    db::commit(env, dbc);
    return result;
}

bool parseGroups(const QString& text, Groups* groups)
{
    // The old content is gone even if parsing fails, and the set may then be partly filled: "1,x"
    // returns false with group 1 set.
    groups->reset();
    if (text.trimmed() == u"all") {
        groups->set();
        return true;
    }
    // An empty text gives one empty part, which is no number, so it fails; so does "1,,2". A
    // repeated number does no harm.
    const QStringList parts = text.split(u',');
    for (const QString& part : parts) {
        bool ok = false;
        const int g = part.trimmed().toInt(&ok);
        if (!ok || g < 0 || g >= kGroupCount)
            return false;
        groups->set(size_t(g));
    }
    return groups->any();
}

} // namespace exportfile
