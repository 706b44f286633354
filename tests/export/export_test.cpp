// The export file on both engines: whole files compared byte for byte for a small crafted
// register, the score columns against the per-test norm lookups, the mends (no split rows,
// code-page replacements counted, one report for many tests with a missing norm value),
// cancelling, and a failing output or database.
#include "admintool.h"
#include "dbconnect.h"
#include "exportfile.h"
#include "installsettings.h"
#include "odbc.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace exportfile;

namespace {

// 176 characters: the leading one, 87 pairs for items 1 to 174 and a 9 for item 175. Odd items are
// thus 1 and even ones 2, so a shift by one place shows.
const QByteArray kAnswers17 = "0" + QByteArray("12").repeated(87) + "9";
// The two tests of person 5 differ in every answer, which lets the rows be told apart although ID
// and particulars are the same.
const QByteArray kAnswers5a = "0" + QByteArray(175, '2');
const QByteArray kAnswers5b = "0" + QByteArray(175, '9');

// The line ends and tabs of the file spelled out.
QByteArray line(const QList<QByteArray>& fields)
{
    // A tab follows the last field too, so line({"5", "1"}) is 5, tab, 1, tab, CR LF.
    QByteArray out;
    for (const QByteArray& f : fields)
        out += f + '\t';
    return out + "\r\n";
}

QByteArray answerFields(const QByteArray& answers)
{
    // Starts at index 1 because the leading character of the stored string is not an answer. The
    // result ends in a tab, ready for the line end or a further column.
    QByteArray out;
    for (int i = 1; i <= 175; ++i)
        out += answers.mid(i, 1) + '\t';
    return out;
}

// What the hooks of an export were told, in the order of the calls.
struct Reports {
    QStringList dbErrors;
    QStringList lookups; // "<code>:<result or diagnostic>"
};

// Runs each test on both engines. Its helpers fill a small register, export it into memory and
// take the file apart; result and reports then hold what the export said about itself.
class Export : public testing::TestWithParam<Engine> {
  protected:
    void SetUp() override
    {
        // Skips before a database is created; a skip in SetUp also keeps the test body from
        // running.
        if (GetParam() == Engine::PostgreSQL && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server for this run";
        db = TestDatabase::create(GetParam());
        ASSERT_TRUE(db);
    }

    // Four persons, of whom two reach the file. Person 9 has no answer row and the answers of
    // person 12 have mode 1, not 9, so an export holds three rows. Person 17 is inserted before
    // person 5, so the order by ID has to come from the export's statement.
    void addRegister()
    {
        const QString rows[] = {
            QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, "
                           "PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) VALUES (17, 'Anna Ærø', "
                           "'Kbh', 2, 30, 'Lis', '2012-11-05', 'ingen', 2, 1)"),
            QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, "
                           "PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) VALUES (5, 'Bo \"B\"; "
                           "Ω\tx\ny\U0001F600', 'Århus', 1, 45, 'Kim', '2013-01-02', 'ø€\r', "
                           "1, 1)"),
            QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, "
                           "PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) VALUES (9, 'Uden svar', "
                           "'Kbh', 1, 50, 'Lis', '2013-01-02', '', 1, 0)"),
            QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, "
                           "PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) VALUES (12, 'Halv', "
                           "'Kbh', 2, 22, 'Lis', '2013-01-02', '', 3, 0)"),
            answerRow(17, kAnswers17, "2012-11-05", 9),
            answerRow(5, kAnswers5a, "2013-01-02", 9),
            answerRow(5, kAnswers5b, "2014-12-31", 9),
            answerRow(12, kAnswers5a, "2013-01-02", 1),
        };
        for (const QString& sql : rows) {
            QString error;
            ASSERT_TRUE(db->exec(sql, &error)) << error.toStdString();
        }
    }

    // The mode decides whether the row counts as a completed test: in these tests the rows with 9
    // are exported and the one with 1 is not.
    static QString answerRow(int id, const QByteArray& answers, const char* date, int mode)
    {
        return QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, TESTDATE, "
                              "QUESTIONNUMBER, MODE) VALUES (%1, '%2', '%3', 175, %4)")
            .arg(id)
            .arg(QString::fromLatin1(answers), QLatin1String(date))
            .arg(mode);
    }

    // The functions capture this and write into reports, so they must not be used after the
    // fixture. A missing norm value arrives through two of them, as "1:SQL_NO_DATA" and "1:box"
    // for scale 1.
    ExportHooks hooks()
    {
        ExportHooks h;
        h.showDbError = [this](SQLHSTMT stmt) {
            reports.dbErrors << db::firstDiagnostic(db->env(), db->dbc(), stmt).message;
        };
        h.scoring.env = db->env();
        h.scoring.dbc = db->dbc();
        h.scoring.showFetchResult = [this](const char* code, const QString& name) {
            reports.lookups << QLatin1String(code) + u':' + name;
        };
        h.scoring.showDbError = [this](const char* code, SQLHSTMT) {
            reports.lookups << QLatin1String(code) + QStringLiteral(":box");
        };
        return h;
    }

    // Replaces result at each call, while reports keeps growing over several runs in one test. A
    // test that expects no reports thus checks all its runs so far.
    QByteArray run(const Groups& groups, Encoding encoding = Encoding::Windows1252,
                   Format format = Format::Tab)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        result = exportTests(db->env(), db->dbc(), groups, encoding, buffer, hooks(), format);
        return buffer.data();
    }

    // Groups is a bitset, so the order and repetition of the numbers make no difference, and a
    // number beyond its size throws.
    static Groups only(std::initializer_list<int> list)
    {
        Groups g;
        for (int i : list)
            g.set(size_t(i));
        return g;
    }

    // The file with the two rows of person 5 in either order (the statement orders by ID).
    static void expectFile(const QByteArray& file, const QByteArray& header,
                           const QByteArray& row5a, const QByteArray& row5b,
                           const QByteArray& row17)
    {
        // Both rows of person 5 have the same ID, and an ORDER BY leaves such ties open, so either
        // order is accepted.
        const QByteArray one = header + row5a + row5b + row17;
        const QByteArray other = header + row5b + row5a + row17;
        EXPECT_TRUE(file == one || file == other) << "got:\n"
                                                  << file.toStdString() << "\nwanted:\n"
                                                  << one.toStdString();
    }

    // Each data line's fields (the trailing empty field after the last tab dropped).
    static QList<QList<QByteArray>> rows(const QByteArray& file)
    {
        QList<QList<QByteArray>> out;
        const QList<QByteArray> lines = file.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].isEmpty())
                continue;
            QList<QByteArray> fields = lines[i].chopped(1).split('\t');
            fields.removeLast();
            out << fields;
        }
        return out;
    }

    std::unique_ptr<TestDatabase> db;
    ExportResult result;
    Reports reports;
};

// Each group is exported alone, so a wrong value cannot hide behind a neighbouring column, and the
// ID must lead the row whichever group is chosen.
TEST_P(Export, EachPersonGroupAloneWritesItsHeaderAndValue)
{
    addRegister();
    struct Case {
        int group;
        QByteArray header, value5a, value5b, value17;
    };
    // In the first row the tab and the line break inside the name become blanks, and Ω and the
    // emoji one "?" each, although the emoji takes two UTF-16 units. € has a place in the code
    // page, \x80. Person 17 has 2 under INDLÆGGELSE_123, which is PASECDATA_COUNT and not EXTRA2.
    // The last row shows the test's own date: PDDATE is the same for both tests of person 5, yet
    // the second prints 31-12-2014.
    const Case cases[] = {
        {GroupName, "NAVN", "Bo \"B\"; ? x y?", "Bo \"B\"; ? x y?", "Anna \xC6r\xF8"},
        {GroupAge, "ALDER", "45", "45", "30"},
        {GroupSex, "KON_1M2K", "1", "1", "2"},
        {GroupPlace, "TESTSTED", "\xC5rhus", "\xC5rhus", "Kbh"},
        {GroupInpatient, "INDL\xC6GGELSE_123", "1", "1", "2"},
        {GroupLeader, "TESTLEDER", "Kim", "Kim", "Lis"},
        {GroupOther, "\xD8VRIGT", "\xF8\x80 ", "\xF8\x80 ", "ingen"},
        {GroupDate, "TESTDATO", "02-01-2013", "31-12-2014", "05-11-2012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const QByteArray file = run(only({c.group}));
        expectFile(file, line({"NID", c.header}), line({"5", c.value5a}), line({"5", c.value5b}),
                   line({"17", c.value17}));
        EXPECT_EQ(result.rows, 3);
        // Counts fields and not characters: the name of person 5 holds two replaced characters but
        // adds 1 for each of its two rows.
        EXPECT_EQ(result.replacedFields, c.group == GroupName ? 2 : 0);
        EXPECT_TRUE(reports.dbErrors.isEmpty());
    }
}

TEST_P(Export, AnswersAloneNeedNoNormTable)
{
    addRegister();
    // Without a norm table any scoring would fail loudly; the answers alone read none.
    ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE NORMER")));
    const QByteArray file = run(only({GroupAnswers}));
    QByteArray header = "NID\t";
    // The padding to two digits lengthens 1 to 9 and leaves the rest alone.
    for (int i = 1; i <= 175; ++i)
        header += 'I' + QByteArray::number(i).rightJustified(2, '0') + '\t';
    header += "\r\n";
    // Checks the expected header itself where the number of digits changes, so a slip in the loop
    // above cannot agree with the same slip in the export.
    ASSERT_TRUE(header.contains("\tI01\tI02\t") && header.contains("\tI09\tI10\t") &&
                header.contains("\tI99\tI100\t") && header.endsWith("\tI175\t\r\n"));
    expectFile(file, header, "5\t" + answerFields(kAnswers5a) + "\r\n",
               "5\t" + answerFields(kAnswers5b) + "\r\n",
               "17\t" + answerFields(kAnswers17) + "\r\n");
    EXPECT_TRUE(reports.dbErrors.isEmpty());
    // No lookup was even tried, as it would have reported a failure without the table.
    EXPECT_TRUE(reports.lookups.isEmpty());
}

TEST_P(Export, GroupsAreWrittenInGroupOrderWithScoresFromTheNormTable)
{
    addRegister();
    // The base rates are named first here, yet the name column must stand before them in the file.
    const QByteArray file = run(only({GroupBaseRates, GroupName}));
    QByteArray header = "NID\tNAVN\t";
    // The 27 scale codes in file order, written out so that the test does not lean on the
    // program's own list.
    for (const char* code :
         {"X", "Y", "Z", "1", "2A", "2B", "3", "4", "5", "6A", "6B", "7",  "8A", "8B",
          "S", "C", "P", "A", "H",  "N",  "D", "B", "T", "R",  "SS", "CC", "PP"})
        header += QByteArray("EB_") + code + '\t';
    EXPECT_TRUE(file.startsWith(header + "\r\n"));

    // Every score column equals the scoring with one norm statement per lookup.
    const QByteArray all = run(Groups().set());
    // The complete header is pinned at its joints: the eight particulars up to the first answer,
    // the last answer to the first raw score, and the last raw score to the first base rate.
    EXPECT_TRUE(all.startsWith("NID\tNAVN\tALDER\tKON_1M2K\tTESTSTED\tINDL\xC6GGELSE_123\tTESTLEDER"
                               "\t\xD8VRIGT\tTESTDATO\tI01\t"));
    EXPECT_TRUE(all.contains("\tI175\tR_X\tR_Y\t"));
    EXPECT_TRUE(all.contains("\tR_PP\tEB_X\t"));
    const auto lines = rows(all);
    ASSERT_EQ(lines.size(), 3);
    // The callbacks do nothing, since a failed lookup would already show as a report of the export
    // or as a different score.
    ScoringContext context{db->env(), db->dbc(), [](const char*, const QString&) {},
                           [](const char*, SQLHSTMT) {}};
    for (const auto& fields : lines) {
        // The positions used below follow from this sum: index 0 is the ID, 1 to 8 the
        // particulars, 9 to 183 the answers, 184 to 210 the raw scores and 211 to 237 the base
        // rates.
        ASSERT_EQ(fields.size(), 1 + 8 + 175 + 27 + 27);
        // Puts the leading character back, because the scoring takes the string as it is stored,
        // with item n at index n.
        const QByteArray answers = '0' + fields.mid(9, 175).join();
        const int sex = fields[3].toInt();
        const int status = fields[5].toInt();
        ScoreRecord expected;
        DoScoreTest(expected, answers, sex, status, context);
        // The scales count from 1 while the columns start at 184 and 211, hence the - 1: the first
        // scale is read from 184 and 211, the 27th from 210 and 237.
        for (int s = ScaleX; s < kScaleCount; ++s) {
            EXPECT_EQ(fields[184 + s - 1].toInt(), expected.iRaw[s]) << scaleCode(s);
            EXPECT_EQ(fields[211 + s - 1].toInt(), expected.iBR_value[s]) << scaleCode(s);
        }
    }
    EXPECT_TRUE(reports.lookups.isEmpty());
}

TEST_P(Export, AnEmptyRegisterGivesTheHeaderOnly)
{
    // The header must be written even when the statement returns no row, and an empty register is
    // not a database failure.
    EXPECT_EQ(run(only({GroupName, GroupDate})), line({"NID", "NAVN", "TESTDATO"}));
    EXPECT_EQ(result.rows, 0);
    EXPECT_FALSE(result.databaseFailed);
}

TEST_P(Export, Utf8KeepsEveryTextAndPythonReadsTheColumns)
{
    addRegister();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The inner scope closes the file before Python opens it, so that no buffered bytes are
        // missing.
        result = exportTests(db->env(), db->dbc(), only({GroupName, GroupPlace, GroupOther}),
                             Encoding::Utf8, file, hooks());
    }
    EXPECT_EQ(result.replacedFields, 0);
    QProcess python;
    // QUOTE_NONE makes the reader take a double quote as an ordinary character, as the
    // tab-separated file writes the name Bo "B" without any quoting.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    for row in csv.reader(f, delimiter='\\t', "
                                 "quoting=csv.QUOTE_NONE):\n"
                                 "        print('|'.join(row))\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(out.size(), 4) << python.readAllStandardError().toStdString();
    // The closing bar comes from the empty field after the last tab of each line.
    EXPECT_EQ(out[0], QStringLiteral("NID|NAVN|TESTSTED|ØVRIGT|"));
    // Ω and the emoji stay in UTF-8, but tab, line feed and carriage return are blanks here too;
    // they would otherwise split the row or shift its columns.
    EXPECT_EQ(out[1], QStringLiteral("5|Bo \"B\"; Ω x y\U0001F600|Århus|ø€ |"));
    // Both tests of person 5 carry the same particulars, so their order does not matter here.
    EXPECT_EQ(out[2], out[1]);
    EXPECT_EQ(out[3], QStringLiteral("17|Anna Ærø|Kbh|ingen|"));
}

TEST_P(Export, MissingNormValuesAreReportedForTheFirstTestAndCountedForAll)
{
    addRegister();
    // Scale 1 has no row for men: both tests of person 5 miss it.
    ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM NORMER WHERE DELSKALA='1' AND GRUPP='Men'")));

    // What one test's own lookups report.
    Reports perTest;
    // A context of its own that records like the fixture's hooks, so the two lists can be compared
    // entry by entry.
    ScoringContext context{db->env(), db->dbc(),
                           [&](const char* code, const QString& name) {
                               perTest.lookups << QLatin1String(code) + u':' + name;
                           },
                           [&](const char* code, SQLHSTMT) {
                               perTest.lookups << QLatin1String(code) + QStringLiteral(":box");
                           }};
    ScoreRecord expected;
    // Sex 1 and status 1 are the particulars of person 5, a man, so this scoring misses the
    // deleted row.
    DoScoreTest(expected, kAnswers5a, 1, 1, context);
    // One missing value gives two reports, the result of the fetch and then the diagnostic. This
    // also proves that the deletion took effect.
    ASSERT_EQ(perTest.lookups,
              (QStringList{QStringLiteral("1:SQL_NO_DATA"), QStringLiteral("1:box")}));

    const auto lines = rows(run(only({GroupAnswers, GroupBaseRates})));
    // Two tests miss the value, yet the export reports no more than one test does. A large
    // register would otherwise repeat the same message for each test.
    EXPECT_EQ(reports.lookups, perTest.lookups);
    // The second test is not silent altogether: it appears in this count.
    EXPECT_EQ(result.testsWithFailedLookup, 2);
    ASSERT_EQ(lines.size(), 3);
    // Every row's base rates equal its per-test scoring, the missing value as 0 before the
    // adjustments.
    for (const auto& fields : lines) {
        ASSERT_EQ(fields.size(), 1 + 175 + 27);
        ScoreRecord same;
        // Sex and status are not exported in this run, so they are set from the ID: 1 and 1 for
        // person 5, 2 and 2 for person 17.
        DoScoreTest(same, '0' + fields.mid(1, 175).join(), fields[0] == "5" ? 1 : 2,
                    fields[0] == "5" ? 1 : 2,
                    {db->env(), db->dbc(), [](const char*, const QString&) {},
                     [](const char*, SQLHSTMT) {}});
        // No particulars or raw scores precede the base rates here, so scale s stands at 175 + s,
        // from 176 to 202.
        for (int s = ScaleX; s < kScaleCount; ++s)
            EXPECT_EQ(fields[175 + s].toInt(), same.iBR_value[s]) << scaleCode(s);
    }
}

// The progress hook decides by its return value whether the export goes on. What was written
// before the stop stays whole and keeps its count.
TEST_P(Export, CancellingStopsAfterTheRowsWritten)
{
    addRegister();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ExportHooks h = hooks();
    // Asks after each row; with a larger step the three rows of this register could pass without a
    // question.
    h.progressEvery = 1;
    long seen = 0;
    h.progress = [&seen](long rowsWritten) {
        seen = rowsWritten;
        // True after the first row and false after the second, so the row of person 17 is never
        // written.
        return rowsWritten < 2;
    };
    result = exportTests(db->env(), db->dbc(), only({GroupSex}), Encoding::Windows1252, buffer, h);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(seen, 2);
    // Both rows belong to person 5 and look alike in this column, so the open order of the two
    // does not matter.
    EXPECT_EQ(buffer.data(), line({"NID", "KON_1M2K"}) + line({"5", "1"}) + line({"5", "1"}));
}

// A U+FEFF (byte-order mark) in a stored text is a character like the others: UTF-8 keeps it
// wherever it stands, Windows-1252, which has none, writes "?" and counts the field.
TEST_P(Export, AByteOrderMarkIsKeptInUtf8AndCountedInTheCodePage)
{
    // The expected bytes are split into adjacent literals because a hex escape takes in every hex
    // digit that follows: in "\xBFAnna" the A would become part of the number, and so would the C
    // of Cy.
    const struct {
        int id;
        QString name, other;
        QByteArray utf8Name, utf8Other;
    } people[] = {
        {1, QStringLiteral("\uFEFFAnna"), QStringLiteral("ok"),
         "\xEF\xBB\xBF"
         "Anna",
         "ok"},
        {2, QStringLiteral("Bo"), QStringLiteral("\uFEFF"), "Bo", "\xEF\xBB\xBF"},
        {3, QStringLiteral("\uFEFF\uFEFFCy\uFEFF"), QStringLiteral("Ærø\uFEFF"),
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "Cy\xEF\xBB\xBF",
         "\xC3\x86r\xC3\xB8\xEF\xBB\xBF"},
    };
    for (const auto& p : people) {
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, OTHER, SEX) "
                                            "VALUES (%1, '%2', '%3', 1)")
                                 .arg(p.id)
                                 .arg(p.name, p.other)));
        ASSERT_TRUE(db->exec(answerRow(p.id, kAnswers5a, "2020-01-01", 9)));
    }
    QByteArray utf8 = line({"NID", "NAVN", "\xC3\x98VRIGT"});
    QByteArray cp1252 = line({"NID", "NAVN", "\xD8VRIGT"});
    for (const auto& p : people) {
        utf8 += line({QByteArray::number(p.id), p.utf8Name, p.utf8Other});
        // Latin-1 serves for the code page here: Æ, r and ø have the same bytes in both, and
        // U+FEFF, which neither has, turns into "?".
        QByteArray name = p.name.toLatin1(), other = p.other.toLatin1();
        cp1252 += line({QByteArray::number(p.id), name, other});
    }
    EXPECT_EQ(run(only({GroupName, GroupOther}), Encoding::Utf8), utf8);
    EXPECT_EQ(result.replacedFields, 0);
    EXPECT_EQ(run(only({GroupName, GroupOther})), cp1252);
    // Four fields hold a replaced mark: the name of person 1, the other text of person 2 and both
    // texts of person 3. There are six marks in all, so counting characters would give 6.
    EXPECT_EQ(result.replacedFields, 4);
}

TEST_P(Export, RowsWithDamagedAnswersAreLeftOutAndNamed)
{
    addRegister();
    // Answer strings that are not a leading character and 175 answers 1, 2 or 9.
    const QString damaged[] = {
        QStringLiteral("'9121'"),
        QStringLiteral("''"),
        QStringLiteral("NULL"),
        u'\'' + QString(175, u'2') + u'\'',
        u'\'' + QString::fromLatin1(kAnswers5a) + QStringLiteral("2'"),
        QStringLiteral("'0%1x%2'").arg(QString(87, u'1'), QString(87, u'2')),
        QStringLiteral("'0%1 '").arg(QString(174, u'1')),
    };
    // In order the strings are too short, empty, null, without the leading character (175
    // characters), one character too long (177), with an x at item 88, and with a blank in place
    // of item 175. The last two have the right length of 176, so a check of the length alone would
    // let them through.
    std::vector<int> ids;
    for (const QString& value : damaged) {
        // IDs 40 to 46, clear of those in the register and rising, which is also the order in
        // which the export must name them.
        const int id = 40 + int(ids.size());
        ids.push_back(id);
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SEX, "
                                            "PASECDATA_COUNT) VALUES (%1, 'Skadet', 1, 1)")
                                 .arg(id)));
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                            "TESTDATE, QUESTIONNUMBER, MODE) VALUES (%1, %2, "
                                            "'2020-01-01', 175, 9)")
                                 .arg(id)
                                 .arg(value)));
    }
    const QByteArray file = run(only({GroupName, GroupAnswers, GroupRawScores}));
    EXPECT_EQ(result.damagedRows, ids);
    // The damaged rows do not count as written and do not stop the rest: the three sound tests
    // still come out.
    EXPECT_EQ(result.rows, 3);
    QList<QByteArray> written;
    for (const auto& fields : rows(file))
        written << fields.value(0);
    EXPECT_EQ(written, (QList<QByteArray>{"5", "5", "17"}));

    // The tool writes the other rows, names each row left out and exits 4 with the count.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("ud.txt"));
    // Group 8 is the answers alone, so the damage is found even when no score is asked for.
    const ToolRun tool =
        runAdmin(db->folder(), {QStringLiteral("export"), QStringLiteral("--groups=8"),
                                QStringLiteral("-o"), out});
    // A code of its own tells a script that the file was written but is not complete, unlike the 1
    // of an export that failed.
    EXPECT_EQ(tool.code, 4) << tool.err.toStdString();
    for (const int id : ids)
        EXPECT_TRUE(tool.err.contains(
            QStringLiteral("testperson %1: de gemte svar er beskadigede").arg(id)))
            << tool.err.toStdString();
    EXPECT_TRUE(tool.err.contains(QStringLiteral("7 besvarelser med beskadigede svar er udeladt.")))
        << tool.err.toStdString();
    QFile exported(out);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // The header and the three sound rows, each with its line end.
    EXPECT_EQ(exported.readAll().count("\r\n"), 4);
}

// CSV: commas between fields and none after the last, a field with a comma, a double quote,
// CR or LF in double quotes with its double quotes doubled, texts as stored in UTF-8.
TEST_P(Export, CsvQuotesTheFieldsThatNeedItAndKeepsTheirText)
{
    addRegister();
    // Windows-1252 is asked for on purpose: CSV is written in UTF-8 all the same, and so no field
    // is replaced.
    const QByteArray file =
        run(only({GroupName, GroupSex, GroupOther, GroupDate}), Encoding::Windows1252, Format::Csv);
    const auto utf8 = [](const QString& text) { return text.toUtf8(); };
    // The name is quoted for its double quotes and its line break, the other text for its carriage
    // return. The tab inside the name stays as it is, and person 17 has nothing that needs quotes.
    expectFile(
        file, utf8(QStringLiteral("NID,NAVN,KON_1M2K,ØVRIGT,TESTDATO\r\n")),
        utf8(QStringLiteral("5,\"Bo \"\"B\"\"; Ω\tx\ny\U0001F600\",1,\"ø€\r\",02-01-2013\r\n")),
        utf8(QStringLiteral("5,\"Bo \"\"B\"\"; Ω\tx\ny\U0001F600\",1,\"ø€\r\",31-12-2014\r\n")),
        utf8(QStringLiteral("17,Anna Ærø,2,ingen,05-11-2012\r\n")));
    EXPECT_EQ(result.replacedFields, 0);

    // The score groups and the answers, each field once; an empty text is an empty field.
    ASSERT_TRUE(db->exec(QStringLiteral("UPDATE PERSONALDATA SET SZID = '' WHERE ID = 17")));
    // Splitting at line feeds works because none of these groups holds a text with a line break.
    // The five pieces are the header, three rows and the empty rest after the last line end.
    const QList<QByteArray> lines =
        run(only({GroupPlace, GroupAnswers, GroupBaseRates}), Encoding::Utf8, Format::Csv)
            .split('\n');
    ASSERT_EQ(lines.size(), 5);
    // 204 columns and so 203 commas, with none after the last column.
    EXPECT_EQ(lines[0].count(','), 1 + 1 + 175 + 27 - 1);
    EXPECT_TRUE(lines[0].endsWith(",EB_PP\r"));
    // The two commas after 17 enclose the empty place. The comma that ends the converted answer
    // list is the one before the first base rate.
    EXPECT_TRUE(lines[3].startsWith("17,," + answerFields(kAnswers17).replace('\t', ',')));
    EXPECT_FALSE(lines[3].endsWith(",\r"));
    EXPECT_TRUE(lines[4].isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, Export, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineParamName);

// An output that takes only so many bytes, like a full disk.
class ShortDevice : public QIODevice {
  public:
    // The room is the number of bytes the device takes in its whole life. It opens itself, so the
    // export can write to it at once.
    explicit ShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray written;

  protected:
    // QIODevice requires this function; the device is opened for writing alone, so it just reports
    // an error.
    qint64 readData(char*, qint64) override { return -1; }
    // Takes what still fits and returns that number, as a nearly full disk does. Once written has
    // reached m_room the result is 0, and the caller has to treat a short count as a failure.
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = std::min(size, m_room - qint64(written.size()));
        written.append(data, n);
        return n;
    }

  private:
    qint64 m_room;
};

TEST(ExportFailures, AFullOutputStopsTheExport)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(
            db->exec(
                QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, MODE) VALUES (%1, "
                               "'%2', 9)")
                    .arg(id)
                    .arg(QString::fromLatin1(kAnswers5a))) &&
            db->exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SEX) VALUES (%1, "
                                    "'P', 1)")
                         .arg(id)));
    // The header, "NID\tKON_1M2K\t\r\n", takes 15 bytes and a row such as "1\t1\t\r\n" 6. With
    // room for 20 the output therefore fills up inside the first row, one byte short.
    ShortDevice device(20);
    // The empty hooks are part of the test: an export has to manage without anyone listening.
    const ExportResult r = exportTests(db->env(), db->dbc(), Groups().set(GroupSex),
                                       Encoding::Windows1252, device, {});
    EXPECT_TRUE(r.writeFailed);
    EXPECT_LE(r.rows, 1);
}

TEST(ExportFailures, ADatabaseLockedByAnotherWorkstationIsReported)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME) VALUES (1, 'P')")));
    // The other workstation keeps an exclusive lock after its write.
    SQLHENV lockEnv;
    SQLHDBC lockDbc;
    // Separate handles play the other workstation, as SQLite's locks work between connections and
    // not within one.
    ASSERT_TRUE(db->connectAnother(&lockEnv, &lockDbc));
    {
        db::Statement a(lockDbc), b(lockDbc);
        db::execDirect(a, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        // Sets the value to itself: the statement needs the write lock but leaves the data as they
        // were.
        ASSERT_TRUE(db::fetched(
            db::execDirect(b, QStringLiteral("UPDATE PERSONIDCOUNTER SET LASTID = LASTID"))));
    }
    // This workstation waits briefly for the lock.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // The shorter timeout of 100 ms replaces the 10 seconds in the template, so the test need not
    // sit out the full wait for a lock that is not released.
    ASSERT_TRUE(db::fetched(db::openConnection(
        formatConnectionString(db->connectionTemplate().replace(QStringLiteral("Timeout=10000"),
                                                                QStringLiteral("Timeout=100")),
                               db->folder() + QStringLiteral("/KESTRIN.mdb"), {}, {}, {}),
        &env, &dbc)));
    QStringList errors;
    ExportHooks h;
    // Reads the message from the second connection's handles, not from those of db, because the
    // diagnostic belongs to the connection that failed.
    h.showDbError = [&](SQLHSTMT stmt) { errors << db::firstDiagnostic(env, dbc, stmt).message; };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const ExportResult r =
        exportTests(env, dbc, Groups().set(GroupName), Encoding::Windows1252, buffer, h);
    EXPECT_TRUE(r.databaseFailed);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first().contains(QStringLiteral("locked"))) << errors.first().toStdString();
    // The header was already out when the database refused, and no part of a row follows it.
    EXPECT_EQ(buffer.data(), line({"NID", "NAVN"}));
    // Closing the locking connection afterwards also gives up its exclusive lock.
    db::closeConnection(&env, &dbc);
    db::closeConnection(&lockEnv, &lockDbc);
}

// The codebook's lines: its fields by name, one map per column of the file, in order.
QList<QMap<QString, QString>> codebookLines(const std::string& text)
{
    // Expectations rather than assertions are used because the function returns a value, and a
    // gtest assertion can end only a void function.
    QList<QMap<QString, QString>> out;
    QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    // The text must end in CR LF, which makes the last piece of the split empty. takeLast removes
    // it, so it is not taken for a column.
    EXPECT_EQ(lines.takeLast(), QString());
    const QStringList header = lines.takeFirst().split(u'\t');
    EXPECT_EQ(header, QString::fromUtf8("KOLONNE GRUPPE ETIKET TYPE VÆRDIER ENHED FORMAT TEGNSÆT "
                                        "LINJESKIFT NORMSÆT")
                          .split(u' '));
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        EXPECT_EQ(fields.size(), header.size()) << line.toStdString();
        QMap<QString, QString> row;
        // Stops at the shorter of the two lists: a line with too few fields fails the size check
        // above but is not read past its end.
        for (qsizetype i = 0; i < header.size() && i < fields.size(); ++i)
            row[header[i]] = fields[i];
        out << row;
    }
    return out;
}

// One codebook line per column of the file's header, in its order, for any choice of groups,
// in both formats.
TEST(ExportCodebook, HasALinePerColumnOfTheHeader)
{
    // From no group at all, which leaves the ID column, over single groups and a mix with a gap
    // between them, to the full set.
    const Groups choices[] = {Groups(), Groups().set(GroupSex), Groups().set(GroupAnswers),
                              Groups().set(GroupRawScores).set(GroupBaseRates).set(GroupDate),
                              Groups().set()};
    for (const Groups& groups : choices) {
        for (const Format format : {Format::Tab, Format::Csv}) {
            SCOPED_TRACE(groups.to_string() + (format == Format::Csv ? " csv" : " tab"));
            // chopped(2) removes the CR LF. A tab-separated header has one more tab at its end,
            // which is cut before the split; otherwise an empty name would be expected that no
            // codebook line describes.
            QString header =
                QString::fromStdString(headerLine(groups, Encoding::Utf8, format)).chopped(2);
            const QStringList names =
                format == Format::Csv ? header.split(u',') : header.chopped(1).split(u'\t');
            QStringList described;
            for (const auto& row : codebookLines(codebook(groups, Encoding::Utf8, format)))
                described << row.value(QStringLiteral("KOLONNE"));
            EXPECT_EQ(described, names);
        }
    }
}

TEST(ExportCodebook, DescribesEachColumnAndTheFile)
{
    // The name of the norm set comes from the content folder, so the test follows a new norm set
    // without a change; trimming drops the line end of the file.
    QFile normSet(QStringLiteral(KESTRIN_CONTENT_DIR "/normset.txt"));
    ASSERT_TRUE(normSet.open(QIODevice::ReadOnly));
    const QString normSetName = QString::fromUtf8(normSet.readAll()).trimmed();
    ASSERT_FALSE(normSetName.isEmpty());

    // Picks the first and last column of the numbered groups and one for each kind of type, value
    // list and unit. EB_Z states no range, unlike EB_X with 0 to 100 and EB_1 with 0 to 115, so a
    // single range for all base rates would fail.
    const struct {
        const char* column;
        const char* group;
        const char* label;
        const char* type;
        const char* values;
        const char* unit;
    } expected[] = {
        {"NID", "", "Testpersonens ID", "heltal", "", ""},
        {"NAVN", "0", "Navn/ID", "tekst", "", ""},
        {"ALDER", "1", "Alder", "heltal", "", "år"},
        {"KON_1M2K", "2", "Køn", "kode", "1 = mand; 2 = kvinde", ""},
        {"INDLÆGGELSE_123", "4", "Indlæggelse", "kode",
         "0 = ikke indlagt; 1 = ambulant eller indlagt med Akse I varighed af mere end 4 uger; "
         "2 = indlagt med Akse I varighed af mindre end 1 uge; 3 = indlagt med Akse I varighed "
         "af 1-4 uger",
         ""},
        {"ØVRIGT", "6", "I øvrigt", "tekst", "", ""},
        {"TESTDATO", "7", "Testdato", "dato", "tom = ingen testdato", "DD-MM-ÅÅÅÅ"},
        {"I01", "8", "Svar på item 1", "kode", "1 = rigtigt; 2 = forkert; 9 = ubesvaret", ""},
        {"I175", "8", "Svar på item 175", "kode", "1 = rigtigt; 2 = forkert; 9 = ubesvaret", ""},
        {"R_X", "9", "Råscore, skala X", "heltal", "", "point"},
        {"R_PP", "9", "Råscore, skala PP", "heltal", "", "point"},
        {"EB_X", "10", "Base rate, skala X", "heltal", "0 til 100", ""},
        {"EB_Z", "10", "Base rate, skala Z", "heltal", "", ""},
        {"EB_1", "10", "Base rate, skala 1", "heltal", "0 til 115", ""},
        {"EB_PP", "10", "Base rate, skala PP", "heltal", "0 til 115", ""},
    };
    // Just the beginnings of the two descriptions are compared. The third entry asks for
    // Windows-1252 in CSV, and the codebook must still say UTF-8, the encoding such a file really
    // has.
    const struct {
        Encoding encoding;
        Format format;
        const char* formatStart;
        const char* encodingStart;
    } files[] = {
        {Encoding::Windows1252, Format::Tab, "tabulator-separeret: hvert felt", "Windows-1252"},
        {Encoding::Utf8, Format::Tab, "tabulator-separeret: hvert felt", "UTF-8"},
        {Encoding::Windows1252, Format::Csv, "CSV (RFC 4180)", "UTF-8"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.formatStart + std::string(" ") + file.encodingStart);
        QMap<QString, QMap<QString, QString>> byName;
        for (const auto& row : codebookLines(codebook(Groups().set(), file.encoding, file.format)))
            byName[row.value(QStringLiteral("KOLONNE"))] = row;
        // Lines of the same name would fall together in the map, so this size also shows that the
        // column names are unique.
        EXPECT_EQ(byName.size(), 1 + 8 + 175 + 27 + 27);
        for (const auto& e : expected) {
            SCOPED_TRACE(e.column);
            const QMap<QString, QString> row = byName.value(QString::fromUtf8(e.column));
            EXPECT_EQ(row.value(QStringLiteral("GRUPPE")), QString::fromUtf8(e.group));
            EXPECT_EQ(row.value(QStringLiteral("ETIKET")), QString::fromUtf8(e.label));
            EXPECT_EQ(row.value(QStringLiteral("TYPE")), QString::fromUtf8(e.type));
            EXPECT_EQ(row.value(QStringLiteral("VÆRDIER")), QString::fromUtf8(e.values));
            EXPECT_EQ(row.value(QStringLiteral("ENHED")), QString::fromUtf8(e.unit));
            EXPECT_TRUE(
                row.value(QStringLiteral("FORMAT")).startsWith(QLatin1String(file.formatStart)));
            EXPECT_TRUE(
                row.value(QStringLiteral("TEGNSÆT")).startsWith(QLatin1String(file.encodingStart)));
            EXPECT_EQ(row.value(QStringLiteral("LINJESKIFT")), u"CR LF");
            // Repeated on each line of the codebook, so a line copied out on its own still says
            // which norm set it belongs to.
            EXPECT_EQ(row.value(QStringLiteral("NORMSÆT")), normSetName);
        }
    }
}

TEST(ExportCodebook, IsNamedAfterTheExportInItsFolder)
{
    // The last ending of the file name is replaced and no more: ud.2024.txt keeps its .2024. The
    // dot in the folder name mappe.v2 does not count as an ending, so the name without one simply
    // gets the codebook's ending added.
    const struct {
        const char* exportPath;
        const char* codebookPath;
    } cases[] = {
        {"ud.txt", "ud.codebook.tsv"},
        {"/data/Eksport 2024.txt", "/data/Eksport 2024.codebook.tsv"},
        {"mappe.v2/ud", "mappe.v2/ud.codebook.tsv"},
        {"/data/ud.2024.txt", "/data/ud.2024.codebook.tsv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codebookPathBeside(QString::fromUtf8(c.exportPath)),
                  QString::fromUtf8(c.codebookPath));
}

// kestrin-admin export --codebook: the export and its codebook take their names together or
// not at all, whichever of them cannot be written; an earlier export of the name stands.
class ExportCodebookFiles : public testing::Test {
  protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "an unwritable folder for root (chattr +i) and a device node need root";
        db = TestDatabase::create(Engine::SQLite);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(QStringLiteral(
            "INSERT INTO PERSONALDATA (ID, NAME, SEX, PASECDATA_COUNT) VALUES (1, 'P', 1, 1)")));
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                            "TESTDATE, MODE) VALUES (1, '%1', '2020-01-01', 9)")
                                 .arg(QString::fromLatin1(kAnswers5a))));
    }

    // Includes hidden and special entries, so a temporary file left behind and the device node
    // both show in the listing.
    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Permission bits do not hold root back, but the immutable flag does: in such a folder nobody
    // can create, rename or delete a name. Returns whether chattr succeeded, which also needs a
    // file system that knows the flag.
    static bool immutable(const QString& folder, bool on)
    {
        return QProcess::execute(QStringLiteral("chattr"),
                                 {on ? QStringLiteral("+i") : QStringLiteral("-i"), folder}) == 0;
    }

    std::unique_ptr<TestDatabase> db;
};

// Each case blocks one or both of the files in new folders and then compares everything with the
// state before. An export renamed into place ahead of a failing codebook would show as a changed
// earlier file.
TEST_F(ExportCodebookFiles, NeitherIsWrittenWhenEitherCannotBe)
{
    const struct {
        const char* name;
        bool exportLocked;   // the export's folder is unwritable
        bool codebookLocked; // the codebook's folder is unwritable
        bool codebookFull;   // the codebook's name is a device that takes no byte
        bool sameFolder;
    } cases[] = {
        {"codebook's folder unwritable", false, true, false, false},
        {"export's folder unwritable", true, false, false, false},
        {"one unwritable folder", true, true, false, true},
        {"codebook's device full", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir exportDir, otherDir;
        // With sameFolder both files share the export's folder, and otherDir stays unused.
        const QString codebookFolder = c.sameFolder ? exportDir.path() : otherDir.path();
        const QString out = exportDir.filePath(QStringLiteral("ud.txt"));
        const QString book = QDir(codebookFolder).filePath(QStringLiteral("ud.codebook.tsv"));
        {
            QFile earlier(out);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("tidligere eksport\r\n");
        }
        if (c.codebookFull) {
            // The node opens like a file and then refuses the bytes, so this failure comes at the
            // writing, later than that of a locked folder.
            ASSERT_EQ(::mknod(QFile::encodeName(book).constData(), S_IFCHR | 0600, makedev(1, 7)),
                      0);
        }
        // Listed after the earlier export and the device node are in place, so that both are
        // expected to be there still.
        const QStringList exportBefore = entries(exportDir.path());
        const QStringList codebookBefore = entries(codebookFolder);
        if (c.exportLocked) {
            ASSERT_TRUE(immutable(exportDir.path(), true));
        }
        // In a shared folder the flag is already set by the step above.
        if (c.codebookLocked && !c.sameFolder) {
            ASSERT_TRUE(immutable(codebookFolder, true));
        }
        const ToolRun r = runAdmin(db->folder(), {QStringLiteral("export"), QStringLiteral("-o"),
                                                  out, QStringLiteral("--codebook"), book});
        // Taken off again before any check, since a failing assertion would leave the round at
        // once and QTemporaryDir cannot remove an immutable folder. Where the flag was not set
        // this changes nothing.
        immutable(exportDir.path(), false);
        immutable(otherDir.path(), false);
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral(" kan ikke skrives: "))) << r.err.toStdString();
        EXPECT_EQ(entries(exportDir.path()), exportBefore);
        // Covers the device node as well, which must not have been removed or renamed by the
        // failed run.
        EXPECT_EQ(entries(codebookFolder), codebookBefore);
        QFile earlier(out);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), "tidligere eksport\r\n");
    }
}

// First a run where both files succeed, then command lines that must be refused before any work is
// done.
TEST_F(ExportCodebookFiles, BothAreWrittenTogetherAndWrongCombinationsAreRefused)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("ud.csv"));
    const QString book = dir.filePath(QStringLiteral("kodebog.tsv"));
    ToolRun r =
        runAdmin(db->folder(), {QStringLiteral("export"), QStringLiteral("--groups=2,8"),
                                QStringLiteral("--format"), QStringLiteral("csv"),
                                QStringLiteral("-o"), out, QStringLiteral("--codebook"), book});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile exported(out), described(book);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly) && described.open(QIODevice::ReadOnly));
    // Person 1 has sex 1 and answered each item with 2, so the row is 1,1 followed by 175 times
    // ,2.
    QByteArray header = "NID,KON_1M2K", row = "1,1";
    for (int item = 1; item <= 175; ++item) {
        header += ",I" + QByteArray::number(item).rightJustified(2, '0');
        row += ",2";
    }
    EXPECT_EQ(exported.readAll(), header + "\r\n" + row + "\r\n");
    const auto rows = codebookLines(described.readAll().toStdString());
    // One line each for the ID and the sex and 175 for the answers; the header line is already
    // taken off by codebookLines.
    ASSERT_EQ(rows.size(), 1 + 1 + 175);
    EXPECT_TRUE(rows[0].value(QStringLiteral("FORMAT")).startsWith(u"CSV"));
    // Neither the group nor others may read the codebook; the mask leaves the owner's rights out
    // of the comparison.
    EXPECT_EQ(QFileInfo(book).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // An unknown format, CSV together with a code page, the same file for both outputs, and "-"
    // for the codebook while no -o is given, which draws the same complaint as two equal names.
    const struct {
        QStringList args;
        const char* complaint;
    } wrong[] = {
        {{QStringLiteral("--format"), QStringLiteral("xml")}, "--format skal være tab eller csv."},
        {{QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--encoding"),
          QStringLiteral("cp1252")},
         "--format csv skrives altid i UTF-8"},
        {{QStringLiteral("-o"), out, QStringLiteral("--codebook"), out},
         "--codebook skal være en anden fil end eksporten."},
        {{QStringLiteral("--codebook"), QStringLiteral("-")},
         "--codebook skal være en anden fil end eksporten."},
    };
    for (const auto& w : wrong) {
        r = runAdmin(db->folder(), QStringList{QStringLiteral("export")} + w.args);
        // Code 2 marks a wrong command line, where a file that cannot be written gives 1 in the
        // test above.
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(w.complaint))) << r.err.toStdString();
    }
}

TEST(ExportGroups, ListsAreParsed)
{
    Groups g;
    EXPECT_TRUE(parseGroups(QStringLiteral("all"), &g));
    // The groups run from 0 to 10, which makes eleven.
    EXPECT_EQ(g.count(), 11u);
    EXPECT_TRUE(parseGroups(QStringLiteral("10,0"), &g));
    // The set still held all groups from the call before, so this also shows that parsing replaces
    // the old contents and does not add to them. The order in the list is free.
    EXPECT_EQ(g, Groups().set(0).set(10));
    // Nothing at all, one past the last group, a negative number, an empty place between commas, a
    // letter, and a semicolon as separator: each spoils the whole list, even where part of it
    // could be read.
    for (const char* bad : {"", "11", "-1", "1,,2", "a", "1;2"})
        EXPECT_FALSE(parseGroups(QString::fromLatin1(bad), &g)) << bad;
}

} // namespace
