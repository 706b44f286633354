#pragma once
// The export file of completed tests: the eleven column groups, the header and row format
// and the run over the export statement. The program's export dialog and kestrin-admin
// export both write through exportTests(), so the file has one format wherever it is made.
//
// Format: every field, the last one included, is followed by a tab; lines end with CR LF.
// Line 1 is the header ("NID" and the names of the chosen groups in group order); then one
// line per completed answer row (MODE 9) in person-ID order. A tab, CR or LF inside a stored
// text is written as a blank so every row keeps its columns. In Windows-1252 a character the
// code page lacks is written as "?" and counted per field.
//
// The CSV form (RFC 4180) has the same header and rows in UTF-8: fields separated by commas
// with none after the last, a field holding a comma, a double quote, CR or LF in double quotes
// (a double quote doubled), texts as stored, lines ending with CR LF.
//
// The codebook describes each column of a file (see codebook()); the header and the codebook
// are both made from columns(), so they name the same columns in the same order.

#include "scoring.h"

#include <QString>
#include <bitset>
#include <functional>
#include <sql.h>
#include <string>
#include <vector>

class QIODevice;

namespace exportfile {

constexpr int kGroupCount = 11;
enum Group : int {
    GroupName = 0,
    GroupAge = 1,
    GroupSex = 2,
    GroupPlace = 3,
    GroupInpatient = 4,
    GroupLeader = 5,
    GroupOther = 6,
    GroupDate = 7,
    GroupAnswers = 8,
    GroupRawScores = 9,
    GroupBaseRates = 10,
};
using Groups = std::bitset<kGroupCount>;

// The program's string ids of the eleven list texts, in group order.
extern const int kGroupStringIds[kGroupCount];

enum class Encoding { Windows1252, Utf8 };
enum class Format { Tab, Csv };

// What a column holds: a whole number, a code of a listed meaning, a text, a date.
enum class ColumnType { Integer, Code, Text, Date };

// One column of the file, in header order.
struct Column {
    QString name;   // as in the header
    int group = -1; // Group; -1 for NID, which every file has
    ColumnType type = ColumnType::Integer;
    int number = 0; // the item (answers) or the scale index (score groups)
};

// The columns of a file with the chosen groups, NID first.
std::vector<Column> columns(const Groups& groups);

// The codebook of a file with the chosen groups in the format and encoding: UTF-8, one
// tab-separated line per column after a header line, lines ending with CR LF. Each line has
// the column's name as in the file's header, its group number, its Danish label, its type, the
// allowed values with their meanings, its unit, the file's format, encoding and line ends and
// the norm set's name.
std::string codebook(const Groups& groups, Encoding encoding, Format format);

// Where the program writes the codebook of the export `exportPath`: "<name>.codebook.tsv" in
// its folder, <name> being the export's file name without its last extension.
QString codebookPathBeside(const QString& exportPath);

// The detail of the audit trail's EXPORT row, the same from the program and from
// kestrin-admin: the chosen groups named as the program's export list names them ("; "
// between them, in group order), the number of tests written ("N test") and the file,
// separated by tabs.
QString auditDetail(const Groups& groups, long tests, const QString& file);

// The export statement: one row per completed answer row, joined to its person.
extern const char* const kExportStatement;

// One fetched row of the export statement.
struct ExportRow {
    int id = 0;
    QString name, szid;
    int sex = 0, age = 0;
    QString testleader, other;
    bool hasDate = false;
    int day = 0, month = 0, year = 0; // TESTDATE
    QByteArray answers;               // position n holds item n
    int inpatientStatus = 0;          // PASECDATA_COUNT
};

// Appends `text` in the encoding: tab, CR and LF become blanks; in Windows-1252 a character
// the code page lacks becomes "?". True when a character was replaced by "?".
bool appendText(std::string& out, QStringView text, Encoding encoding);

// Appends the decimal digits of `value` and a tab.
void appendNumber(std::string& out, long value);

// The header line, CR LF included. CSV is always UTF-8.
std::string headerLine(const Groups& groups, Encoding encoding, Format format = Format::Tab);

// Appends the row's line, CR LF included. `score` is read only when a score group is chosen.
// Returns the number of fields in which a character was replaced by "?".
int appendRowLine(std::string& line, const ExportRow& row, const ScoreRecord* score,
                  const Groups& groups, Encoding encoding, Format format = Format::Tab);

inline bool needsScoring(const Groups& groups)
{
    return groups.test(GroupRawScores) || groups.test(GroupBaseRates);
}

// What the caller supplies: how a failing database call is reported, the scoring context
// whose boxes report the first test with a failed norm lookup, and an optional progress
// callback (rows written so far; returning false cancels the export).
struct ExportHooks {
    std::function<void(SQLHSTMT stmt)> showDbError;
    ScoringContext scoring;
    std::function<bool(long rowsWritten)> progress;
    long progressEvery = 256;
};

struct ExportResult {
    long rows = 0;                  // data lines written
    long replacedFields = 0;        // fields with a character written as "?"
    long testsWithFailedLookup = 0; // tests whose scoring missed a norm value
    std::vector<int> damagedRows;   // person IDs of rows left out: answers not in stored form
    bool databaseFailed = false;    // a call failed and was reported
    bool writeFailed = false;       // the output took not every byte
    bool cancelled = false;         // the progress callback asked to stop
};

// Writes the header and every completed test to `out`; a row whose answers are not in the
// stored form is left out and its person ID listed in the result. The norm table is read once when
// a score group is chosen; a test with a missing norm value is scored like the per-test lookups do
// it, and only the first such test reports through the scoring context (its statements run again
// for exactly the values that are missing); later ones are counted.
ExportResult exportTests(SQLHENV env, SQLHDBC dbc, const Groups& groups, Encoding encoding,
                         QIODevice& out, const ExportHooks& hooks, Format format = Format::Tab);

// The number of completed tests (for a progress bar); -1 when the count fails.
long countCompletedTests(SQLHDBC dbc);

// Parses "all" or group numbers 0..10 separated by commas; false for anything else.
bool parseGroups(const QString& text, Groups* groups);

} // namespace exportfile
