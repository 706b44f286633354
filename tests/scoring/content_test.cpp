// The rules every test content folder obeys (testcontent/README.md), checked on the tables
// compiled into the scoring and on the files the installation tool and the string tables
// read; and the build's refusal of a malformed table.
#include "content.h"
#include "listsizes.h"
#include "scoring.h"
#include "stringtable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// The folder comes from a macro fixed at compile time, so the file tests below read whichever
// content folder the build was configured with.
QString contentFile(const char* name)
{
    return QDir(KESTRIN_CONTENT_DIR).filePath(name);
}

// PR lists hold the answer-'1' items of weight 2, IPR lists those of weight 1, and F lists the
// items keyed '2', whose weight varies by scale.
enum Kind { PR, IPR, F };

// The underscore in the suffix matters: S_1_IPR ends in "IPR", not "_PR", so it does not pass for
// a weight-two list. An unknown suffix also falls through to IPR, and the catalogue test then
// catches it by comparing the whole name.
Kind kindOf(const KeyList& list)
{
    const QString name = QLatin1String(list.name);
    if (name.endsWith(u"_PR"))
        return PR;
    if (name.endsWith(u"_F"))
        return F;
    return IPR; // _IPR and the validity lists _R
}

} // namespace

// Rebuilds the sizes of each scale from the compiled lists, then compares them with the catalogue.
// The sizes start at zero, so a list that is absent shows up as 0 against the wanted count.
TEST(Content, KeyListsHaveTheCatalogueSizesKeysAndWeights)
{
    std::array<ListSizes, kScaleCount> found{};
    std::set<QString> names;
    for (int l = 0; l < content::kKeyListCount; ++l) {
        const KeyList& list = content::kKeyLists[l];
        SCOPED_TRACE(list.name);
        // This must stop the test, because the scale indexes an array further down. ScaleX may
        // have no key list at all.
        ASSERT_TRUE(list.scale >= 0 && list.scale < kScaleCount && list.scale != ScaleX);
        // The sizes below are assigned, not added up, so a second list of the same name would
        // overwrite the first unnoticed without this check.
        EXPECT_TRUE(names.insert(QLatin1String(list.name)).second) << "list twice";
        const QString code = QLatin1String(scaleCode(list.scale));
        const Kind kind = kindOf(list);
        // V, Y and Z name their weight-one list _R where other scales use _IPR. kindOf gives IPR
        // for both, so the expected name has to tell them apart: scale V must have S_V_R, and
        // S_V_IPR would fail.
        const bool validity = list.scale == ScaleV || list.scale == ScaleY || list.scale == ScaleZ;
        const QString expectedName = QStringLiteral("S_%1_%2").arg(
            code, kind == PR  ? QStringLiteral("PR")
                  : kind == F ? QStringLiteral("F")
                              : (validity ? QStringLiteral("R") : QStringLiteral("IPR")));
        EXPECT_EQ(QLatin1String(list.name), expectedName);
        EXPECT_EQ(list.keyed, kind == F ? '2' : '1');
        ListSizes& s = found[list.scale];
        if (kind == PR) {
            EXPECT_EQ(list.weight, 2);
            s.weight2True = list.count;
        } else if (kind == IPR) {
            EXPECT_EQ(list.weight, 1);
            s.weight1True = list.count;
        } else {
            // The weight is only recorded here, since it is not the same for all F lists; the loop
            // below holds it against the catalogue.
            s.keyedFalse = list.count;
            s.falseWeight = list.weight;
        }
    }
    for (int scale = 0; scale < kScaleCount; ++scale) {
        SCOPED_TRACE(scaleCode(scale));
        const ListSizes& want = expectedListSizes()[scale];
        EXPECT_EQ(found[scale].weight2True, want.weight2True);
        EXPECT_EQ(found[scale].weight1True, want.weight1True);
        EXPECT_EQ(found[scale].keyedFalse, want.keyedFalse);
        EXPECT_EQ(found[scale].falseWeight, want.falseWeight);
    }
}

TEST(Content, KeyItemsAreDistinctPerScaleAtMostElevenScalesAndSixUnused)
{
    // One set per scale, not per list, so an item that stands in both the PR and the F list of a
    // scale is reported too.
    std::array<std::set<int>, kScaleCount> perScale;
    std::map<int, int> scalesOfItem;
    for (int l = 0; l < content::kKeyListCount; ++l) {
        const KeyList& list = content::kKeyLists[l];
        for (int i = 0; i < list.count; ++i) {
            const int item = list.items[i];
            // Stricter than the table generator, whose message allows 0..175: entry 0 fails here
            // because items are numbered from 1.
            ASSERT_TRUE(item >= 1 && item <= 175) << list.name << " entry " << i << ": " << item;
            EXPECT_TRUE(perScale[list.scale].insert(item).second)
                << "item " << item << " twice on scale " << scaleCode(list.scale);
        }
    }
    // Counting from the sets adds an item at most once per scale, even if a duplicate was reported
    // above.
    for (int scale = 0; scale < kScaleCount; ++scale)
        for (int item : perScale[scale])
            ++scalesOfItem[item];
    int unused = 0;
    for (int item = 1; item <= 175; ++item) {
        // operator[] creates a zero count for an item that no scale uses, which is what lets the
        // next check find it. With 6 unused, 169 of the 175 items are keyed.
        EXPECT_LE(scalesOfItem[item], 11) << "item " << item;
        if (scalesOfItem[item] == 0)
            ++unused;
    }
    EXPECT_EQ(unused, 6);
}

TEST(Content, PrototypicalListsAreTheWeightTwoLists)
{
    for (int scale = 0; scale < kScaleCount; ++scale) {
        SCOPED_TRACE(scaleCode(scale));
        const KeyList* list = prototypicalList(scale);
        // Scales before kFirstClinicalScale must have no prototypical list: the count is 0 and the
        // pointer null. The loop then moves on before the pointer is dereferenced.
        const int want = scale >= kFirstClinicalScale ? expectedListSizes()[scale].weight2True : 0;
        EXPECT_EQ(prototypicalItemCount(scale), want);
        if (want == 0) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(QLatin1String(list->name), QStringLiteral("S_%1_PR").arg(scaleCode(scale)));
        EXPECT_EQ(list->weight, 2);
    }
    // 7 to 9 for 1..8B and S, C, P; 5 or 6 for A..R; 6, 6, 4 for SS, CC, PP.
    for (int scale = Scale1; scale <= ScaleP; ++scale)
        EXPECT_TRUE(prototypicalItemCount(scale) >= 7 && prototypicalItemCount(scale) <= 9);
    for (int scale = ScaleA; scale <= ScaleR; ++scale)
        EXPECT_TRUE(prototypicalItemCount(scale) >= 5 && prototypicalItemCount(scale) <= 6);
    EXPECT_EQ(prototypicalItemCount(ScaleSS), 6);
    EXPECT_EQ(prototypicalItemCount(ScaleCC), 6);
    EXPECT_EQ(prototypicalItemCount(ScalePP), 4);
}

TEST(Content, BaseRateXTableHasItsShapeAndTellingRows)
{
    // The loops below use literal row numbers up to 88, so a different row count has to end the
    // test here.
    ASSERT_EQ(content::kBaseRateXRows, 89);
    const BoundRow* t = content::iaBaseRateX;
    // Bounds 39..75 by 1, then by 1 to 3 up to 169, then 170 twice.
    for (int i = 0; i <= 36; ++i)
        EXPECT_EQ(t[i].bound, 39 + i);
    // Row 36 has bound 39 + 36 = 75, so these 50 rows climb from 75 to 169. The loop stops at row
    // 86 because the last two rows share bound 170, a step of 0.
    for (int i = 37; i <= 86; ++i) {
        const int step = t[i].bound - t[i - 1].bound;
        EXPECT_TRUE(step >= 1 && step <= 3) << "row " << i;
    }
    EXPECT_EQ(t[86].bound, 169);
    EXPECT_EQ(t[87].bound, 170);
    EXPECT_EQ(t[88].bound, 170);
    for (int i = 1; i < 89; ++i)
        EXPECT_GE(t[i].value, t[i - 1].value) << "row " << i;
    const std::map<int, int> telling{{39, 0},  {40, 1},  {41, 2},  {42, 4},
                                     {75, 49}, {77, 50}, {79, 51}, {169, 99}};
    for (const auto& [bound, br] : telling) {
        // A structured binding cannot be captured by a lambda before C++20, so the bound is copied
        // to an ordinary variable first.
        const int sought = bound;
        const auto row =
            std::find_if(t, t + 89, [&](const BoundRow& r) { return r.bound == sought; });
        ASSERT_NE(row, t + 89) << bound;
        EXPECT_EQ(row->value, br) << bound;
    }
    EXPECT_EQ(t[87].value, 100);
    EXPECT_EQ(t[88].value, 100);
}

// The half rule is checked on doubled values to stay in whole numbers: bound 60 gives |2*1 - 1| =
// 1, and bound 172 gives |2*(-11) + 20| = 2, the largest difference allowed.
TEST(Content, DisclosureTableHasItsShapeAndTellingRows)
{
    ASSERT_EQ(content::kDisclosureRows, 85);
    const DisclosureRow* t = content::kDisclosureTable;
    // 28 bounds from 33 to 60, then 123 alone, then 56 from 124 to 179 make the 85 rows. No row
    // lies between 60 and 123.
    std::vector<int> bounds;
    for (int b = 33; b <= 60; ++b)
        bounds.push_back(b);
    bounds.push_back(123);
    for (int b = 124; b <= 179; ++b)
        bounds.push_back(b);
    ASSERT_EQ(bounds.size(), 85u);
    std::map<int, const DisclosureRow*> byBound;
    for (int i = 0; i < 85; ++i) {
        EXPECT_EQ(t[i].bound, bounds[size_t(i)]) << "row " << i;
        byBound[t[i].bound] = &t[i];
        if (i > 0) {
            EXPECT_LE(t[i].amount1to8B, t[i - 1].amount1to8B) << "row " << i;
            EXPECT_LE(t[i].amountSToPP, t[i - 1].amountSToPP) << "row " << i;
        }
        // About half: never further than one point from half the 1..8B amount (-11 for -20).
        EXPECT_LE(std::abs(2 * t[i].amountSToPP - t[i].amount1to8B), 2) << "row " << i;
        // The two amounts are 0 together: the syndrome report writes "Nej" for no disclosure
        // adjustment from either field.
        EXPECT_EQ(t[i].amount1to8B == 0, t[i].amountSToPP == 0) << "row " << i;
    }
    // The checks above fix only the shape; these rows pin actual amounts, including the change of
    // sign around 123. A bound added here must exist in the table, since byBound gives a null
    // pointer for an unknown one.
    const std::vector<std::array<int, 3>> telling{
        {33, 20, 10}, {36, 20, 10}, {60, 1, 1}, {123, 0, 0}, {124, -1, -1}};
    for (const auto& [bound, a, s] : telling) {
        EXPECT_EQ(byBound[bound]->amount1to8B, a) << bound;
        EXPECT_EQ(byBound[bound]->amountSToPP, s) << bound;
    }
    for (int bound = 172; bound <= 179; ++bound) {
        EXPECT_EQ(byBound[bound]->amount1to8B, -20) << bound;
        EXPECT_EQ(byBound[bound]->amountSToPP, -11) << bound;
    }
}

TEST(Content, NoteworthyListsHaveTheirSizes)
{
    const std::vector<std::pair<QString, int>> want{
        {"iaOptaget", 10},   {"iaInterpersonel", 13}, {"iaEmotionel", 12},
        {"iaPotentielt", 9}, {"iaMisbrugt", 2},       {"iaSpiseforstyrrelser", 4}};
    ASSERT_EQ(content::kNoteworthyListCount, 6);
    // Categories count from 1 while the wanted list counts from 0, hence the category - 1 below.
    // Numbers just outside 1..6 must give a null pointer.
    for (int category = 1; category <= 6; ++category) {
        const ItemList* list = noteworthyList(category);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(QLatin1String(list->name), want[size_t(category - 1)].first);
        EXPECT_EQ(list->count, want[size_t(category - 1)].second);
        // A new set for each list: an item may not repeat within a list, but may appear in
        // several.
        std::set<int> items;
        for (int i = 0; i < list->count; ++i) {
            EXPECT_TRUE(list->items[i] >= 1 && list->items[i] <= 175) << list->name;
            EXPECT_TRUE(items.insert(list->items[i]).second) << list->name << " twice";
        }
    }
    EXPECT_EQ(noteworthyList(0), nullptr);
    EXPECT_EQ(noteworthyList(7), nullptr);
}

TEST(Content, NormRowsCoverEveryScaleAndGroupAndRiseToTheHighestRawScore)
{
    QFile file(contentFile("norms.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList header{QStringLiteral("DELSKALA"), QStringLiteral("GRUPP")};
    for (int r = 0; r <= 33; ++r)
        header << QStringLiteral("R%1").arg(r);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], header.join(u'\t'));
    // One header and 52 rows: 26 scales from ScaleY on, each for Men and Women. Empty lines were
    // dropped by the split and do not count.
    ASSERT_EQ(lines.size(), 53);

    std::set<std::pair<QString, QString>> rows;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u'\t');
        // Two key columns and the 34 raw score columns R0 to R33.
        ASSERT_EQ(f.size(), 36) << "line " << i + 1;
        SCOPED_TRACE(lines[i].left(12).toStdString());
        const int scale = scaleIndexOf(f[0].toLatin1().constData());
        ASSERT_TRUE(scale >= ScaleY) << "unknown or wrong scale code";
        ASSERT_TRUE(f[1] == u"Men" || f[1] == u"Women");
        EXPECT_TRUE(rows.insert({f[0], f[1]}).second) << "row twice";
        const int top = highestRaw(scale);
        ASSERT_LE(top, 33) << "raw scores of the scale reach beyond R33";
        // Starting at -1 lets R0 be 0 and still pass the strict comparison.
        int previous = -1;
        for (int r = 0; r <= 33; ++r) {
            bool ok = false;
            const int br = f[2 + r].toInt(&ok);
            ASSERT_TRUE(ok) << "R" << r;
            EXPECT_TRUE(br >= 0 && br <= 115) << "R" << r;
            // Up to the highest raw score the scale can reach, each base rate must exceed the one
            // before. Beyond it the columns are only filler and may stay level: with a top of 20,
            // R20 must exceed R19, but R21 may equal R20.
            if (r <= top) {
                EXPECT_GT(br, previous) << "R" << r;
            } else {
                EXPECT_GE(br, previous) << "R" << r;
            }
            previous = br;
        }
    }
    EXPECT_EQ(rows.size(), 52u);
}

TEST(Content, TextsArePresentAndMarkedAsPlaceholder)
{
    const QHash<int, QString> strings = tessutil::loadStringTable(contentFile("strings.tsv"));
    // value() gives an empty string for an id not in the table, so a missing text and a blank one
    // fail alike.
    for (int item = 1; item <= 175; ++item)
        EXPECT_FALSE(strings.value(item).trimmed().isEmpty()) << "item " << item;
    for (int id : {588, 589, 590, 591, 592, 593, 594, 604, 605, 718})
        EXPECT_FALSE(strings.value(id).trimmed().isEmpty()) << "string " << id;
    EXPECT_EQ(strings.value(593), QStringLiteral("Eksempel"));
    EXPECT_TRUE(strings.value(588).contains(u"pladsholder", Qt::CaseInsensitive));
    EXPECT_TRUE(strings.value(718).contains(u"pladsholder", Qt::CaseInsensitive));

    // A separate table with its own numbering: id 31 here is not the text of item 31 above.
    const QHash<int, QString> program =
        tessutil::loadStringTable(contentFile("program_strings.tsv"));
    EXPECT_TRUE(program.value(31).endsWith(u"Computerversion 1.0/"))
        << program.value(31).toStdString();
    EXPECT_TRUE(program.value(31).contains(u"pladsholder", Qt::CaseInsensitive));
    EXPECT_FALSE(program.value(201).isEmpty());
    EXPECT_FALSE(program.value(201).contains(u'\n'));
}

// A licensed folder with a slip in a table stops the build with the file, line and reason.
TEST(Content, BuildRefusesAMalformedTable)
{
    // Each case replaces one piece of text in one file; message is a part of the error the
    // generator must print.
    struct Case {
        const char* file;
        QString from, to;
        const char* message;
    };
    // The first case goes one past the highest item, 175. Dropping one of the two 170 rows leaves
    // 88 where 89 are expected.
    const QList<Case> cases{
        {"key.tsv", QStringLiteral("S_V_R\tV\t1\t1\t9 "), QStringLiteral("S_V_R\tV\t1\t1\t176 "),
         "outside 0..175"},
        {"key.tsv", QStringLiteral("S_V_R\tV\t1\t1\t"), QStringLiteral("S_V_R\tQ\t1\t1\t"),
         "unknown scale code"},
        {"key.tsv", QStringLiteral("LIST\tSCALE"), QStringLiteral("LISTE\tSCALE"), "header"},
        {"baserate_x.tsv", QStringLiteral("\n170\t100\n"), QStringLiteral("\n"), "expected 89"},
        {"disclosure.tsv", QStringLiteral("\n60\t1\t1\n"), QStringLiteral("\n60\t1\tx\n"),
         "not an integer"},
        {"noteworthy.tsv", QStringLiteral("iaMisbrugt"), QStringLiteral("iaMisbrug"),
         "must be iaMisbrugt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new folder for each case, with all four tables copied, so the edited one is the only
        // difference from the real content.
        QTemporaryDir dir;
        for (const char* name : {"key.tsv", "baserate_x.tsv", "disclosure.tsv", "noteworthy.tsv"})
            ASSERT_TRUE(QFile::copy(contentFile(name), dir.filePath(QLatin1String(name))));
        QFile f(dir.filePath(QLatin1String(c.file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        ASSERT_TRUE(text.contains(c.from));
        // Replaces the first occurrence only; replacing by text would change every match, such as
        // both 170 rows.
        text.replace(text.indexOf(c.from), c.from.size(), c.to);
        // QFile::copy carries the permissions over, so a copy from a read-only source tree could
        // not be opened for writing without this.
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();

        QProcess cmake;
        // CMake needs the -D definitions before -P, or the script does not see them.
        cmake.start(QStringLiteral(CMAKE_PROGRAM),
                    {QStringLiteral("-DCONTENT_DIR=") + dir.path(),
                     QStringLiteral("-DOUTPUT=") + dir.filePath(QStringLiteral("out.cpp")),
                     QStringLiteral("-P"), QStringLiteral(KESTRIN_CONTENT_GENERATOR)});
        ASSERT_TRUE(cmake.waitForFinished(60000));
        // CMake wraps and indents long messages; collapsing the white space lets a phrase match
        // even when it was split over two lines.
        const QString err = QString::fromUtf8(cmake.readAllStandardError()).simplified();
        EXPECT_NE(cmake.exitCode(), 0);
        EXPECT_TRUE(err.contains(QLatin1String(c.message))) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.file))) << err.toStdString();
        // A refused table must leave no output file behind for a build to compile.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.cpp"))));
    }
}
