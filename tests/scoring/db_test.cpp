// The scoring against a real installation database of both engines, through the contexts
// of the two deliverables: norm lookups by group, the failure boxes of a damaged norm table,
// and identical score records from the test library and the program.
#include "messagebox.h"
#include "normtable.h"
#include "programscoring.h"
#include "testenv.h"
#include "testlibscoring.h"
#include "testrunfixture.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <random>

namespace {

using tessutil::MessageRecord;

class ScoringDb : public testing::TestWithParam<Engine> {
  protected:
    void SetUp() override
    {
        if (GetParam() == Engine::PostgreSQL && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server for this run";
        db = TestDatabase::create(GetParam());
        ASSERT_TRUE(db);
        run = runOn(*db);
        app().connection.env = db->env();
        app().connection.dbc = db->dbc();
        mainWindow.setObjectName(QStringLiteral("mainWindow"));
        app().mainWindow = &mainWindow;
        tessutil::msgtest::takeMessages();
    }
    void TearDown() override
    {
        app().connection.env = SQL_NULL_HENV;
        app().connection.dbc = SQL_NULL_HDBC;
        app().mainWindow = nullptr;
    }

    int norm(const char* code, const char* group, int raw)
    {
        return db
            ->scalar(QStringLiteral("SELECT R%1 FROM NORMER WHERE DELSKALA='%2' AND GRUPP='%3'")
                         .arg(raw)
                         .arg(QLatin1String(code), QLatin1String(group)))
            .toInt();
    }

    NormTable table()
    {
        NormTable t;
        QString error;
        EXPECT_TRUE(readNormTable(db->env(), db->dbc(), &t, &error)) << error.toStdString();
        return t;
    }

    std::unique_ptr<TestDatabase> db;
    TestRunState run; // the test library's run on the same connection
    QWidget mainWindow;
};

QByteArray randomAnswers(std::mt19937& random)
{
    static const char choices[] = {'1', '1', '2', '2', '9'};
    QByteArray a(176, '0');
    for (int i = 1; i <= 175; ++i)
        a[i] = choices[random() % 5];
    return a;
}

QStringList texts(const QList<MessageRecord>& messages)
{
    QStringList t;
    for (const MessageRecord& m : messages)
        t << m.text;
    return t;
}

} // namespace

TEST_P(ScoringDb, NormLookupReadsTheRowOfTheSexGroup)
{
    const ScoringContext context = testLibraryScoringContext(run);
    for (const char* code : {"Y", "Z", "1", "5", "PP"})
        for (int raw : {0, 7, 33}) {
            EXPECT_EQ(DoNormLookup(code, raw, 1, context), norm(code, "Men", raw)) << code << raw;
            // SEX 2 and also 0 read the Women rows.
            EXPECT_EQ(DoNormLookup(code, raw, 2, context), norm(code, "Women", raw)) << code << raw;
            EXPECT_EQ(DoNormLookup(code, raw, 0, context), norm(code, "Women", raw)) << code << raw;
        }
    EXPECT_NE(norm("Z", "Men", 33), norm("Z", "Men", 0));
    EXPECT_TRUE(tessutil::msgtest::takeMessages().isEmpty());
}

TEST_P(ScoringDb, RawScoreBeyondTheColumnsShowsTheDriversMessage)
{
    EXPECT_EQ(DoNormLookup("Y", 34, 1, testLibraryScoringContext(run)), kNoNormValue);
    const QList<MessageRecord> shown = tessutil::msgtest::takeMessages();
    ASSERT_EQ(shown.size(), 1) << texts(shown).join(u" | ").toStdString();
    EXPECT_EQ(shown[0].caption, QStringLiteral("KESTRIN"));
    EXPECT_TRUE(shown[0].text.contains(u"34")) << shown[0].text.toStdString();
}

// An empty norm cell is a damaged row, not a base rate of 0: the database error box, and the
// scale keeps the 0 of a failed lookup.
TEST_P(ScoringDb, EmptyNormCellIsAFailedLookup)
{
    ASSERT_TRUE(db->exec(QStringLiteral("UPDATE NORMER SET R5 = NULL WHERE DELSKALA='Z'")));
    EXPECT_EQ(DoNormLookup("Z", 5, 1, testLibraryScoringContext(run)), kNoNormValue);
    const QList<MessageRecord> shown = tessutil::msgtest::takeMessages();
    ASSERT_EQ(shown.size(), 1) << texts(shown).join(u" | ").toStdString();
    EXPECT_EQ(shown[0].text, QStringLiteral("Error i databasanrop."));
    EXPECT_EQ(DoNormLookup("Z", 6, 1, testLibraryScoringContext(run)), norm("Z", "Men", 6));
    EXPECT_TRUE(tessutil::msgtest::takeMessages().isEmpty());
}

// A row deleted from NORMER, and a row whose code is spelled "2a": the scale's base rate stays
// 0, each failed lookup shows the result's name and then the database error box, and the
// scoring completes with every other scale converted.
TEST_P(ScoringDb, MissingNormRowLeavesZeroAfterTwoBoxes)
{
    ASSERT_TRUE(
        db->exec(QStringLiteral("DELETE FROM NORMER WHERE DELSKALA='2B' AND GRUPP='Women'")));
    ASSERT_TRUE(db->exec(
        QStringLiteral("UPDATE NORMER SET DELSKALA='2a' WHERE DELSKALA='2A' AND GRUPP='Men'")));
    const NormTable t = table();
    const QByteArray answers = QByteArray(1, '0') + QByteArray(175, '1');

    struct Case {
        int sex;
        int missing;
    };
    for (const Case& c : {Case{2, Scale2B}, Case{1, Scale2A}}) {
        SCOPED_TRACE(scaleCode(c.missing));
        ScoreRecord r;
        EXPECT_EQ(DoScoreTest(r, answers, c.sex, 1, testLibraryScoringContext(run)), 1);
        const QList<MessageRecord> shown = tessutil::msgtest::takeMessages();
        ASSERT_EQ(shown.size(), 2) << texts(shown).join(u" | ").toStdString();
        EXPECT_EQ(shown[0].text, QStringLiteral("SQL_NO_DATA"));
        EXPECT_EQ(shown[1].text, QStringLiteral("Error i databasanrop."));
        for (const MessageRecord& m : shown)
            EXPECT_EQ(m.caption, QStringLiteral("KESTRIN"));

        EXPECT_EQ(r.iUnadjustedBR_value[c.missing], 0);
        for (int scale = kFirstClinicalScale; scale < kScaleCount; ++scale)
            if (scale != c.missing) {
                EXPECT_EQ(r.iUnadjustedBR_value[scale], t.lookup(scale, r.iRaw[scale], c.sex))
                    << scaleCode(scale);
            }
        // The adjustments ran on the 0 as on any other value: all true gives an X above 178,
        // so 1..8B lose 20, and the 0 stays 0.
        EXPECT_GT(r.iRaw[ScaleX], 178);
        EXPECT_EQ(r.iDisclosureAdj1to8B, -20);
        EXPECT_EQ(r.iBR_value[c.missing], 0);

        // The program shows its own boxes for the same failure, owned by its main window.
        ScoreRecord p;
        EXPECT_EQ(DoScoreTest(p, answers, c.sex, 1, programScoringContext()), 1);
        const QList<MessageRecord> programShown = tessutil::msgtest::takeMessages();
        ASSERT_EQ(programShown.size(), 2) << texts(programShown).join(u" | ").toStdString();
        EXPECT_EQ(programShown[0].text, QStringLiteral("SQL_NO_DATA"));
        EXPECT_EQ(programShown[0].owner, QStringLiteral("mainWindow"));
        EXPECT_EQ(programShown[1].owner, QStringLiteral("mainWindow"));
        EXPECT_EQ(p, r);
    }
}

TEST_P(ScoringDb, TestLibraryAndProgramGiveIdenticalRecords)
{
    const NormTable t = table();
    std::mt19937 random(1234);
    std::vector<QByteArray> answerStrings{QByteArray(1, '0') + QByteArray(175, '1'),
                                          QByteArray(1, '0') + QByteArray(175, '2'),
                                          QByteArray(1, '0') + QByteArray(175, '9')};
    for (int i = 0; i < 30; ++i)
        answerStrings.push_back(randomAnswers(random));
    int n = 0;
    for (const QByteArray& answers : answerStrings) {
        const int sex = n % 3;
        const int status = n % 4;
        ++n;
        ScoreRecord q, p, independent;
        DoScoreTest(q, answers, sex, status, testLibraryScoringContext(run));
        DoScoreTest(p, answers, sex, status, programScoringContext());
        scoreWithLookup(independent, answers, sex, status,
                        [&t](int scale, int raw, int s) { return t.lookup(scale, raw, s); });
        EXPECT_EQ(q, p) << "answers " << answers.constData();
        EXPECT_EQ(q, independent) << "answers " << answers.constData();
    }
    EXPECT_TRUE(tessutil::msgtest::takeMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ScoringDb, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const testing::TestParamInfo<Engine>& param) {
                             return std::string(engineName(param.param));
                         });
