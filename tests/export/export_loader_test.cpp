// A register of 1,000 completed tests exported by kestrin-admin with its codebook, in the
// tab-separated Windows-1252 file and in CSV, and read back by other programs as a research
// group would load it: Python's csv module and R's read.delim (where R is installed), each
// checking every value of every column against the codebook's type and allowed values. The
// two readers and the two formats must agree on every column.
#include "admintool.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// One completed test per person, so this is both the number of persons and the number of rows the
// readers must report.
constexpr int kTests = 1000;

// Deterministic answers and particulars: the same register on every run.
struct Generator {
    unsigned state = 12345;
    // A linear congruential step that relies on unsigned overflow wrapping around. The low bits of
    // such a state repeat quickly, so the result comes from the upper ones. It lies in 0 to below
    // - 1, and below must not be 0. The first call in SetUpTestSuite, next(2), gives 54236 % 2 =
    // 0, so person 1 gets sex 1.
    unsigned next(unsigned below)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % below;
    }
};

// Turns a text into an SQL string literal by doubling its single quotes: it's becomes 'it''s'.
QString sqlText(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// What the register holds, summed as the readers sum the columns.
using Summary = std::map<QString, long>;

// Reads lines of the form name, tab, total. Lines with another number of fields are passed over,
// so a missing column shows up later as a wrong size or a missing key.
Summary parseSummary(const QString& out)
{
    Summary summary;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f.size() == 2)
            summary[f[0]] = f[1].toLong();
    }
    return summary;
}

class ExportLoader : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // The suite's static pointer takes over ownership here, and TearDownTestSuite deletes it.
        db = TestDatabase::create(Engine::SQLite).release();
        ASSERT_TRUE(db);
        Generator g;
        // Texts that trip readers: a comma with double quotes, a line break with a tab, the word
        // NA that R can take for a missing value, and a Greek letter that Windows-1252 lacks.
        const QString names[] = {QStringLiteral("Person %1"),
                                 QStringLiteral("Hansen, Åse \"Åsa\" %1"),
                                 QStringLiteral("Linje\nto\tfelt %1"), QStringLiteral("NA"),
                                 QStringLiteral("Ωmega ø€ %1")};
        const QString places[] = {QStringLiteral("Klinik Øst"), QStringLiteral("Kbh, Amager")};
        const QString others[] = {QString(), QStringLiteral("bemærkning; €"),
                                  QStringLiteral("\"citat\"")};
        QStringList persons, answers;
        for (int id = 1; id <= kTests; ++id) {
            // The draws must keep their order, since each one moves the generator on and an added
            // draw changes every value after it.
            const int sex = 1 + int(g.next(2));
            const int age = 18 + int(g.next(70));
            const int inpatient = int(g.next(4));
            // Numbers are summed while texts and dates count 1 when present, and the reader
            // scripts must total their columns in the same way.
            expected[QStringLiteral("NID")] += id;
            expected[QStringLiteral("ALDER")] += age;
            expected[QStringLiteral("KON_1M2K")] += sex;
            expected[QStringLiteral("INDLÆGGELSE_123")] += inpatient;
            // Every 97th name is empty, ten of the thousand, so NAVN must total 990.
            const QString name = id % 97 == 0 ? QString() : names[id % 5].arg(id);
            expected[QStringLiteral("NAVN")] += name.isEmpty() ? 0 : 1;
            expected[QStringLiteral("TESTSTED")] += 1;
            expected[QStringLiteral("TESTLEDER")] += 1;
            const QString other = others[id % 3];
            expected[QStringLiteral("ØVRIGT")] += other.isEmpty() ? 0 : 1;
            // Every 50th test has no date, which makes 20 empty dates and a total of 980.
            const bool dated = id % 50 != 0;
            expected[QStringLiteral("TESTDATO")] += dated ? 1 : 0;
            persons << QStringLiteral("(%1, %2, %3, %4, %5, 'Lis', %6, %7, 1)")
                           .arg(id)
                           .arg(sqlText(name), sqlText(places[id % 2]))
                           .arg(sex)
                           .arg(age)
                           .arg(sqlText(other))
                           .arg(inpatient);
            // The answer string opens with a character that belongs to no item, so item n stands
            // at index n.
            QString string = QStringLiteral("0");
            for (int item = 1; item <= 175; ++item) {
                const unsigned r = g.next(20);
                // Of the 20 equally likely draws, 0 gives a 9, the nine other even ones a 1 and
                // the ten odd ones a 2.
                const int answer = r == 0 ? 9 : (r % 2 == 0 ? 1 : 2);
                string += QString::number(answer);
                // Pads to two digits without cutting longer numbers: I01, I10, I175.
                expected[QStringLiteral("I%1").arg(item, 2, 10, QLatin1Char('0'))] += answer;
            }
            // Days stop at 28, so the date exists in every month.
            const QString date = dated ? QStringLiteral("'20%1-%2-%3'")
                                             .arg(10 + int(g.next(15)))
                                             .arg(1 + int(g.next(12)), 2, 10, QLatin1Char('0'))
                                             .arg(1 + int(g.next(28)), 2, 10, QLatin1Char('0'))
                                       : QStringLiteral("NULL");
            answers << QStringLiteral("(%1, '%2', %3, 175, 9)").arg(id).arg(string, date);
        }
        // Sends 100 rows per statement, ten statements for each of the two tables.
        for (int from = 0; from < kTests; from += 100) {
            QString error;
            ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, "
                                                "AGE, TESTLEADER, OTHER, PASECDATA_COUNT, "
                                                "EXTRA2) VALUES ") +
                                     persons.mid(from, 100).join(u','),
                                 &error))
                << error.toStdString();
            ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                                "TESTDATE, QUESTIONNUMBER, MODE) VALUES ") +
                                     answers.mid(from, 100).join(u','),
                                 &error))
                << error.toStdString();
        }
        out = new QTemporaryDir;
        for (const bool csv : {false, true}) {
            QStringList args{QStringLiteral("export"), QStringLiteral("-o"), exportPath(csv),
                             QStringLiteral("--codebook"), codebookPath(csv)};
            if (csv)
                args << QStringLiteral("--format") << QStringLiteral("csv");
            const ToolRun r = runAdmin(db->folder(), args);
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
        }
    }

    static void TearDownTestSuite()
    {
        delete out;
        delete db;
    }

    static QString exportPath(bool csv)
    {
        return out->filePath(csv ? QStringLiteral("ud.csv") : QStringLiteral("ud.txt"));
    }
    static QString codebookPath(bool csv)
    {
        return out->filePath(csv ? QStringLiteral("ud.csv.codebook.tsv")
                                 : QStringLiteral("ud.codebook.tsv"));
    }

    // Runs a reader on both formats; the two summaries must be equal, and hold the register's
    // own figures for the particulars and answers. Returns the summary.
    static Summary readBoth(const QString& program, const QString& script,
                            const ToolOptions& options = {})
    {
        // Holds the tab-separated summary from the first round for comparison with the CSV one in
        // the second, and is what the caller gets.
        Summary first;
        for (const bool csv : {false, true}) {
            SCOPED_TRACE(csv ? "CSV" : "tab-separated");
            const ToolRun r = runProgram(program, out->path(),
                                         {script, codebookPath(csv), exportPath(csv)}, {}, options);
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            const Summary summary = parseSummary(r.out);
            // at() throws when the reader printed no "rows" line, so a reader that failed outright
            // ends the test here.
            EXPECT_EQ(summary.at(QStringLiteral("rows")), kTests) << r.out.toStdString();
            // NID, 8 particulars, 175 answers, 27 raw scores, 27 base rates, and the rows.
            EXPECT_EQ(summary.size(), 1u + 8 + 175 + 27 + 27 + 1);
            // The expected totals cover the ID, the particulars and the answers. The score columns
            // are not among them; here they are held to agreement between the two formats.
            for (const auto& [column, total] : expected)
                EXPECT_EQ(summary.count(column) ? summary.at(column) : -1, total)
                    << qPrintable(column);
            if (csv)
                EXPECT_EQ(summary, first);
            else
                first = summary;
        }
        return first;
    }

    // Shared by the tests of the suite: filled once in SetUpTestSuite and just read afterwards, so
    // no test may change the register or the two exports.
    static inline TestDatabase* db = nullptr;
    static inline QTemporaryDir* out = nullptr;
    static inline Summary expected;
};

TEST_F(ExportLoader, PythonsCsvModuleReadsEveryColumnAsTheCodebookDescribesIt)
{
    readBoth(QStringLiteral("python3"), QStringLiteral(KESTRIN_LOADER_DIR "/loader_check.py"));
}

TEST_F(ExportLoader, RsReadDelimReadsEveryColumnAsTheCodebookDescribesIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Rscript")).isEmpty())
        GTEST_SKIP() << "R is not installed here (Debian's r-base-core): Python alone read the "
                        "export";
    // R reads the files' names and texts by the locale's character set.
    const Summary r =
        readBoth(QStringLiteral("Rscript"), QStringLiteral(KESTRIN_LOADER_DIR "/loader_check.R"),
                 afterShell(QStringLiteral("export LANG=C.UTF-8 LC_ALL=C.UTF-8")));
    // The first summary of readBoth is the tab-separated one, so Python is run on that same file
    // and the totals of both languages can be compared directly, scores included.
    const ToolRun python = runProgram(QStringLiteral("python3"), out->path(),
                                      {QStringLiteral(KESTRIN_LOADER_DIR "/loader_check.py"),
                                       codebookPath(false), exportPath(false)});
    EXPECT_EQ(r, parseSummary(python.out));
}

} // namespace
