// kestrin-admin score as a maintainer runs it: the real binary in a folder with an
// installation database, answer lines in, one tab-separated line per test out.
#include "admintool.h"
#include "listsizes.h"
#include "normtable.h"
#include "scoring.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// kestrin-admin in `folder`; with `settings` the tool's installation settings live there.
ToolRun runTool(const QString& folder, const QStringList& args, const QByteArray& input,
                const QString& settings = {})
{
    ToolOptions options;
    options.settings = settings;
    return runAdmin(folder, args, input, options);
}

// The output as rows of named columns.
using Row = std::map<QString, QString>;
std::vector<Row> parse(const QString& out)
{
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    std::vector<Row> rows;
    if (lines.isEmpty())
        return rows;
    const QStringList header = lines[0].split(u'\t');
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u'\t');
        EXPECT_EQ(f.size(), header.size()) << "line " << i;
        Row row;
        for (int c = 0; c < std::min(f.size(), header.size()); ++c)
            row[header[c]] = f[c];
        rows.push_back(row);
    }
    return rows;
}

int value(const Row& row, const QString& column)
{
    const auto it = row.find(column);
    EXPECT_NE(it, row.end()) << column.toStdString();
    return it == row.end() ? -999 : it->second.toInt();
}

QString col(const char* prefix, int scale)
{
    return QLatin1String(prefix) + QLatin1String(scaleCode(scale));
}

QByteArray line(int id, int sex, int status, const QByteArray& answers)
{
    return QByteArray::number(id) + '\t' + QByteArray::number(sex) + '\t' +
           QByteArray::number(status) + '\t' + answers + '\n';
}

// Every column of a row against the record the scoring gives in process.
void expectRowIs(const Row& row, int id, const ScoreRecord& r)
{
    EXPECT_EQ(value(row, QStringLiteral("ID")), id);
    EXPECT_EQ(value(row, QStringLiteral("iTotalOmissions")), r.iTotalOmissions);
    for (int scale = 0; scale < kScaleCount; ++scale) {
        EXPECT_EQ(value(row, col("iRaw_", scale)), r.iRaw[scale]);
        EXPECT_EQ(value(row, col("iOmissions_", scale)), r.iOmissions[scale]);
        if (scale >= kFirstClinicalScale) {
            EXPECT_EQ(value(row, col("iUnadjustedBR_", scale)), r.iUnadjustedBR_value[scale]);
        }
        if (scale >= ScaleX) {
            EXPECT_EQ(value(row, col("iBR_", scale)), r.iBR_value[scale]);
        }
    }
    const std::pair<const char*, int> fields[] = {
        {"iDisclosureAdj1to8B", r.iDisclosureAdj1to8B},
        {"iDisclosureAdjSToPP", r.iDisclosureAdjSToPP},
        {"iADValue", r.iADValue},
        {"iADAdj2B8BC", r.iADAdj2B8BC},
        {"iADAdj2AS", r.iADAdj2AS},
        {"iDenial4", r.iDenial4},
        {"iDenial5", r.iDenial5},
        {"iDenial7", r.iDenial7},
        {"iDenialApplied", r.iDenialApplied},
        {"iHighestPersonalityScale", r.iHighestPersonalityScale},
        {"iFlatProfile", r.iFlatProfile}};
    for (const auto& [name, v] : fields)
        EXPECT_EQ(value(row, QLatin1String(name)), v) << name;
    const Verdict verdict = judgeValidity(r).verdict;
    EXPECT_EQ(row.at(QStringLiteral("VALIDITY")),
              verdict == Verdict::Invalid    ? QStringLiteral("invalid")
              : verdict == Verdict::Doubtful ? QStringLiteral("doubtful")
                                             : QStringLiteral("valid"));
}

} // namespace

// A folder made by "kestrin-admin init", settings of its own: the all-'9' and all-'1' lines
// give the counts the list sizes of the scales imply, in both lengths of answer string.
TEST(AdminScore, AllOmittedAndAllTrueLinesGiveTheListCounts)
{
    QTemporaryDir folder, settings;
    const ToolRun init = runTool(folder.path(), {QStringLiteral("init")}, {}, settings.path());
    ASSERT_EQ(init.code, 0) << init.err.toStdString();

    const QByteArray input = line(11, 1, 1, QByteArray(175, '9')) +
                             line(12, 2, 1, QByteArray(175, '1')) +
                             line(13, 2, 3, '0' + QByteArray(175, '1')); // as stored
    const ToolRun run = runTool(folder.path(), {QStringLiteral("score")}, input, settings.path());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const std::vector<Row> rows = parse(run.out);
    ASSERT_EQ(rows.size(), 3u) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out.section(u'\n', 0, 0).split(u'\t').size(), 2 + 28 + 28 + 24 + 27 + 11 + 2);

    const Row& omitted = rows[0];
    EXPECT_EQ(value(omitted, QStringLiteral("ID")), 11);
    EXPECT_EQ(value(omitted, QStringLiteral("iTotalOmissions")), 175);
    for (int scale = 0; scale < kScaleCount; ++scale) {
        SCOPED_TRACE(scaleCode(scale));
        EXPECT_EQ(value(omitted, col("iOmissions_", scale)),
                  scale == ScaleX ? 0 : itemsOnScale(scale));
        EXPECT_EQ(value(omitted, col("iRaw_", scale)), 0);
    }
    EXPECT_EQ(omitted.at(QStringLiteral("VALIDITY")), QStringLiteral("invalid"));
    EXPECT_TRUE(omitted.at(QStringLiteral("VALIDITY_REASONS")).contains(u"omissions>11"));

    for (const Row& allTrue : {rows[1], rows[2]}) {
        EXPECT_EQ(value(allTrue, QStringLiteral("iTotalOmissions")), 0);
        for (int scale = 0; scale < kScaleCount; ++scale)
            if (scale != ScaleX) {
                EXPECT_EQ(value(allTrue, col("iRaw_", scale)), allTrueRaw(scale))
                    << scaleCode(scale);
            }
        EXPECT_EQ(allTrue.at(QStringLiteral("VALIDITY")), QStringLiteral("invalid"));
        EXPECT_TRUE(allTrue.at(QStringLiteral("VALIDITY_REASONS")).contains(u"V>=2"));
    }

    // "-" names standard input, as no file does.
    const ToolRun dash = runTool(folder.path(), {QStringLiteral("score"), QStringLiteral("-")},
                                 input, settings.path());
    EXPECT_EQ(dash.code, 0) << dash.err.toStdString();
    EXPECT_EQ(dash.out, run.out);
}

// Malformed lines are skipped with their line numbers, the run goes on, and the exit code
// says lines were skipped; odd answer characters are scored as counting nowhere, with a
// warning. The input comes from a file named on the command line.
TEST(AdminScore, MalformedLinesAreSkippedAndNamed)
{
    QTemporaryDir folder, settings;
    ASSERT_EQ(runTool(folder.path(), {QStringLiteral("init")}, {}, settings.path()).code, 0);

    QByteArray odd = QByteArray(175, '2');
    odd[9] = 'x';                                                                   // item 10
    odd[99] = ' ';                                                                  // item 100
    const QByteArray input = "\xEF\xBB\xBF" + line(1, 1, 1, QByteArray(175, '2')) + // 1 scored
                             "abc\t1\t1\t" + QByteArray(175, '2') + "\n" +          // 2 ID
                             "3\t1\t1\n" +                                          // 3 fields
                             line(4, 1, 1, QByteArray(174, '2')) +                  // 4 length
                             "5\t1.5\t1\t" + QByteArray(175, '2') + "\n" +          // 5 SEX
                             line(6, 2, 2, odd) + // 6 warned, scored
                             "\n" +               // 7 blank
                             line(8, 1, 1, QByteArray(175, '1')).replace('\t', ' ') +   // 8
                             line(9, 1, 1, QByteArray(175, '9')).replace("\n", "\r\n"); // 9
    const QString file = QDir(folder.path()).filePath(QStringLiteral("svar.tsv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(input);
    f.close();

    const ToolRun run =
        runTool(folder.path(), {QStringLiteral("score"), file}, {}, settings.path());
    EXPECT_EQ(run.code, 3) << run.err.toStdString();
    const std::vector<Row> rows = parse(run.out);
    ASSERT_EQ(rows.size(), 3u) << run.out.toStdString();
    EXPECT_EQ(value(rows[0], QStringLiteral("ID")), 1);
    EXPECT_EQ(value(rows[1], QStringLiteral("ID")), 6);
    EXPECT_EQ(value(rows[2], QStringLiteral("ID")), 9);
    EXPECT_EQ(value(rows[2], QStringLiteral("iTotalOmissions")), 175);

    const QStringList err = run.err.split(u'\n', Qt::SkipEmptyParts);
    auto saysAbout = [&err](int lineNumber) {
        QStringList found;
        for (const QString& e : err)
            if (e.contains(QStringLiteral("linje %1:").arg(lineNumber)))
                found << e;
        return found;
    };
    for (int skipped : {2, 3, 4, 5, 8}) {
        const QStringList said = saysAbout(skipped);
        ASSERT_EQ(said.size(), 1) << skipped << "\n" << run.err.toStdString();
        EXPECT_TRUE(said[0].contains(u"sprunget over")) << said[0].toStdString();
    }
    EXPECT_TRUE(saysAbout(4)[0].contains(u"174 tegn"));
    EXPECT_TRUE(saysAbout(3)[0].contains(u"3 felter"));
    const QStringList warned = saysAbout(6);
    ASSERT_EQ(warned.size(), 1) << run.err.toStdString();
    EXPECT_TRUE(warned[0].contains(u"advarsel") && warned[0].contains(u"10, 100"))
        << warned[0].toStdString();
    for (int fine : {1, 7, 9})
        EXPECT_TRUE(saysAbout(fine).isEmpty()) << fine;

    // The odd characters count nowhere: the line scores as all '2' without items 10 and 100.
    QByteArray expected = ' ' + odd;
    ScoreRecord withOdd, allFalse;
    DoRawScores(withOdd, expected);
    DoRawScores(allFalse, ' ' + QByteArray(175, '2'));
    EXPECT_EQ(value(rows[1], QStringLiteral("iTotalOmissions")), 0);
    for (int scale = 0; scale < kScaleCount; ++scale)
        if (scale != ScaleX) {
            EXPECT_EQ(value(rows[1], col("iRaw_", scale)), withOdd.iRaw[scale]) << scaleCode(scale);
        }
    EXPECT_NE(withOdd, allFalse) << "items 10 and 100 are keyed";

    // No database in the folder: nothing is scored, and nothing is created.
    QTemporaryDir empty;
    const ToolRun noDatabase = runTool(empty.path(), {QStringLiteral("score")},
                                       line(1, 1, 1, QByteArray(175, '2')), settings.path());
    EXPECT_EQ(noDatabase.code, 1);
    EXPECT_TRUE(noDatabase.err.contains(u"er ikke en installationsmappe"))
        << noDatabase.err.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(empty.path()).filePath(QStringLiteral("KESTRIN.mdb"))));

    EXPECT_EQ(runTool(folder.path(), {QStringLiteral("score"), QStringLiteral("mangler.tsv")}, {},
                      settings.path())
                  .code,
              1);
}

// ID, SEX and inpatient status are taken only as the program stores them: a whole number,
// 1 or 2, 0 to 3. Every other text skips its line with its number, and the exit code says so.
TEST(AdminScore, OnlyStoredCodesAreScored)
{
    QTemporaryDir folder, settings;
    ASSERT_EQ(runTool(folder.path(), {QStringLiteral("init")}, {}, settings.path()).code, 0);

    struct Case {
        const char *id, *sex, *status;
        bool scored;
    };
    const Case cases[] = {
        {"1", "1", "0", true},
        {"2", "2", "3", true},
        {"-2147483648", "1", "1", true},
        {"2147483647", "2", "2", true},
        {"007", "1", "1", true},
        {"3", "0", "1", false},  // sex not given
        {"4", "7", "1", false},  // no such sex
        {"5", "-1", "1", false}, // negative sex
        {"6", "01", "1", false}, // a code is one digit
        {"7", "+1", "1", false},
        {"8", "1", "9", false},  // no such status
        {"9", "1", "-3", false}, // negative status
        {"10", "1", "4", false},
        {"11", "1", " 1", false},
        {"+-5", "1", "1", false}, // two signs
        {"+5", "1", "1", false},  // a plus sign is not stored
        {"--5", "1", "1", false},
        {"-", "1", "1", false},
        {"5x", "1", "1", false},
        {" 5", "1", "1", false},
        {"", "1", "1", false},
        {"2147483648", "1", "1", false}, // beyond 32 bits
        {"-2147483649", "1", "1", false},
        {"1e3", "1", "1", false},
        {"0x10", "1", "1", false},
    };
    QByteArray input;
    for (const Case& c : cases)
        input +=
            QByteArray(c.id) + '\t' + c.sex + '\t' + c.status + '\t' + QByteArray(175, '2') + '\n';
    const ToolRun run = runTool(folder.path(), {QStringLiteral("score")}, input, settings.path());
    EXPECT_EQ(run.code, 3) << run.err.toStdString();
    const std::vector<Row> rows = parse(run.out);
    QStringList scoredIds;
    for (const Row& row : rows)
        scoredIds << row.at(QStringLiteral("ID"));
    QStringList expectedIds;
    for (const Case& c : cases)
        if (c.scored)
            expectedIds << QString::number(QByteArray(c.id).toLongLong());
    EXPECT_EQ(scoredIds, expectedIds) << run.err.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString said = QStringLiteral("kestrin-admin: linje %1: sprunget over").arg(i + 1);
        EXPECT_EQ(run.err.contains(said), !cases[i].scored)
            << cases[i].id << " " << cases[i].sex << " " << cases[i].status;
    }
}

// A line longer than any answer line stops the run with its number, after the lines before
// it are scored, and is never read whole: an endless zero device ends at once. The longest valid
// line (a first line with a byte-order mark, the lowest ID, the stored 176 answers and a carriage
// return) is scored; one character more is too long.
TEST(AdminScore, ALineLongerThanAnyAnswerLineEndsTheRun)
{
    QTemporaryDir folder, settings;
    ASSERT_EQ(runTool(folder.path(), {QStringLiteral("init")}, {}, settings.path()).code, 0);

    // An endless source of zero bytes of the test's own: a device node like the system's
    // zero device, made in the temporary folder (only root may make one).
    const QString zeroPath = folder.filePath(QStringLiteral("zero"));
    if (::mknod(QFile::encodeName(zeroPath).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0) {
        const ToolRun zero =
            runTool(folder.path(), {QStringLiteral("score"), zeroPath}, {}, settings.path());
        EXPECT_EQ(zero.code, 1);
        EXPECT_TRUE(zero.err.contains(u"kestrin-admin: linje 1: længere end 196 tegn"))
            << zero.err.toStdString();
        EXPECT_EQ(parse(zero.out).size(), 0u);
        QFile::remove(zeroPath);
    }

    const QByteArray longest = "\xEF\xBB\xBF-2147483648\t1\t0\t" + QByteArray(176, '1') + "\r";
    ASSERT_EQ(longest.size(), 196);
    const QByteArray input = longest + "\n" + line(2, 2, 1, QByteArray(175, '2')) + "3\t1\t1\t" +
                             QByteArray(173, '2') + "\n" +        // skipped
                             QByteArray(50'000'000, 'x') + "\n" + // line 4
                             line(5, 1, 1, QByteArray(175, '2'));
    const ToolRun run = runTool(folder.path(), {QStringLiteral("score")}, input, settings.path());
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    const std::vector<Row> rows = parse(run.out);
    ASSERT_EQ(rows.size(), 2u) << run.err.toStdString();
    EXPECT_EQ(value(rows[0], QStringLiteral("ID")), -2147483647 - 1);
    EXPECT_EQ(value(rows[1], QStringLiteral("ID")), 2);
    EXPECT_TRUE(run.err.contains(u"kestrin-admin: linje 3: sprunget over"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"kestrin-admin: linje 4: længere end 196 tegn"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"2 linjer scoret, 1 sprunget over, resten ikke læst"))
        << run.err.toStdString();

    const ToolRun oneMore =
        runTool(folder.path(), {QStringLiteral("score")},
                QByteArray("1\t1\t0\t") + QByteArray(176 + 15, '1') + "\n", settings.path());
    EXPECT_EQ(oneMore.code, 1);
    EXPECT_TRUE(oneMore.err.contains(u"linje 1: længere end 196 tegn"))
        << oneMore.err.toStdString();
}

// On an installation of either engine every column equals the scoring done in process on
// the same database; a norm row removed turns into lines on standard error naming the scale
// for the first test that misses it and a count of all such tests, the base rate 0, and exit
// code 4.
class AdminScoreDb : public testing::TestWithParam<Engine> {};

TEST_P(AdminScoreDb, EveryColumnMatchesTheScoringAndNormFailuresAreReported)
{
    if (GetParam() == Engine::PostgreSQL && !postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server for this run";
    std::unique_ptr<TestDatabase> db = TestDatabase::create(GetParam());
    ASSERT_TRUE(db);
    db->install(); // the tool inherits this process's settings folder

    std::mt19937 random(99);
    static const char choices[] = {'1', '2', '2', '1', '9'};
    std::vector<std::tuple<int, int, int, QByteArray>> tests;
    QByteArray input;
    for (int i = 0; i < 12; ++i) {
        QByteArray a(175, '2');
        for (char& c : a)
            c = choices[random() % 5];
        const int sex = i % 3 == 1 ? 1 : 2;
        tests.emplace_back(100 + i, sex, i % 4, a);
        input += line(100 + i, sex, i % 4, a);
    }

    NormTable norms;
    QString error;
    ASSERT_TRUE(readNormTable(db->env(), db->dbc(), &norms, &error)) << error.toStdString();
    auto expectMatches = [&](const ToolRun& run) {
        const std::vector<Row> rows = parse(run.out);
        ASSERT_EQ(rows.size(), tests.size()) << run.err.toStdString();
        for (size_t i = 0; i < tests.size(); ++i) {
            const auto& [id, sex, status, answers] = tests[i];
            SCOPED_TRACE(id);
            ScoreRecord r;
            scoreWithLookup(r, ' ' + answers, sex, status,
                            [&](int scale, int raw, int s) { return norms.lookup(scale, raw, s); });
            expectRowIs(rows[i], id, r);
        }
    };

    const ToolRun run = runTool(db->folder(), {QStringLiteral("score")}, input);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    expectMatches(run);

    ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM NORMER WHERE DELSKALA='CC' AND GRUPP='Men'")));
    ASSERT_TRUE(readNormTable(db->env(), db->dbc(), &norms, &error));
    const ToolRun damaged = runTool(db->folder(), {QStringLiteral("score")}, input);
    EXPECT_EQ(damaged.code, 4) << damaged.err.toStdString();
    expectMatches(damaged);
    const QStringList err = damaged.err.split(u'\n', Qt::SkipEmptyParts);
    // Lines with SEX 1 are 101, 104, 107, 110: input lines 2, 5, 8, 11. The first of them
    // reports its lookup as a single test's scoring does; then one line counts all four.
    const QString prefix = QStringLiteral("kestrin-admin: linje 2: normopslag for skala CC: ");
    EXPECT_TRUE(err.contains(prefix + QStringLiteral("SQL_NO_DATA"))) << damaged.err.toStdString();
    EXPECT_TRUE(err.contains(prefix + QStringLiteral("Error i databasanrop.")))
        << damaged.err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("kestrin-admin: normopslaget mislykkedes for 4 tests; "
                                            "de manglende normværdier tæller som 0.")))
        << damaged.err.toStdString();
    EXPECT_EQ(err.filter(QStringLiteral("normopslag")).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminScoreDb, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const testing::TestParamInfo<Engine>& param) {
                             return std::string(engineName(param.param));
                         });
