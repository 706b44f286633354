// The person ID in the result page's header: beside the name, or at the right end of the line
// below when a long name leaves no room; never for a person not stored; the other fields where
// they were. The header is drawn on PDF pages read back word by word, and the page of a
// stored result opened through the entry shows that header.
#include "kestrin_q.h"
#include "reportfixture.h"
#include "resultpage.h"
#include "runwindow_support.h"
#include "testenv.h"
#include "testrunwindow.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr int kPageHeight = 1000;

// The header as drawResultPageBackground draws it, on a PDF page 800 units across.
PdfPages drawHeader(const QString& folder, const TestPersonRecord& person)
{
    const QString path = folder + QStringLiteral("/header.pdf");
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        const double scale = writer.width() / 800.0;
        painter.scale(scale, scale);
        drawResultPageBackground(painter, kPageHeight, person);
    }
    return readPdf(path);
}

TestPersonRecord personWith(int id, const QString& name)
{
    TestPersonRecord p = testPerson();
    p.ID = id;
    p.NAME = name;
    return p;
}

// The words of the page without those of the person ID, line by line from the left.
std::vector<PdfWord> fieldWords(const PdfPages& page, int id)
{
    std::vector<PdfWord> words;
    for (const PdfWord& w : page.words)
        if (w.text != u"Testperson-ID:" && w.text != QString::number(id))
            words.push_back(w);
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return std::pair(qRound(a.top), a.left) < std::pair(qRound(b.top), b.left);
    });
    return words;
}

} // namespace

TEST(ResultHeader, ThePersonIdStandsBesideTheNameOrBelowItAtTheRight)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        int id;
        QString name;
        const char* besideWord; // the word the ID follows on its line
    };
    // As long as the particulars take, of the widest letter.
    const QString longName(49, u'W');
    const Case cases[] = {
        {21, QStringLiteral("Peter Hansen"), "Hansen"},
        {123456, QStringLiteral("P17"), "P17"},
        {9876, longName, "05-03-2024"}, // no room beside the name: right of the test date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const PdfPages page = drawHeader(folder.path(), personWith(c.id, c.name));
        const PdfPages unnumbered = drawHeader(folder.path(), personWith(0, c.name));
        const PdfWord* label = page.find(1, QStringLiteral("Testperson-ID:"));
        const PdfWord* value = page.find(1, QString::number(c.id));
        const PdfWord* before = page.find(1, QLatin1String(c.besideWord));
        ASSERT_TRUE(label && value && before) << page.text(1).toStdString();
        // On the line of the word it follows, after it, within the page's right margin.
        EXPECT_NEAR(label->top, before->top, 2);
        EXPECT_NEAR(value->top, before->top, 2);
        EXPECT_GT(label->left, before->right + 10);
        EXPECT_GT(value->left, label->right);
        EXPECT_LE(value->right, 780);
        // Everything else stands where it stands without the ID.
        const std::vector<PdfWord> with = fieldWords(page, c.id);
        const std::vector<PdfWord> without = fieldWords(unnumbered, c.id);
        ASSERT_EQ(with.size(), without.size());
        for (size_t i = 0; i < with.size(); ++i) {
            EXPECT_EQ(with[i].text, without[i].text);
            EXPECT_NEAR(with[i].left, without[i].left, 0.5) << with[i].text.toStdString();
            EXPECT_NEAR(with[i].top, without[i].top, 0.5) << with[i].text.toStdString();
        }
        // A person not stored (ID 0) has no ID to show.
        EXPECT_EQ(unnumbered.find(1, QStringLiteral("Testperson-ID:")), nullptr);
    }
}

// The page of a stored result opened through the entry shows the header with the person's
// ID from the register, as drawn above.
TEST(ResultHeader, TheOpenedResultShowsTheStoredPersonsId)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral(
        "INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, PDDATE, OTHER, "
        "PASECDATA_COUNT, EXTRA2) VALUES (4711, 'Resultat Person', 'Klinik', 1, 44, 'Leder', "
        "'2024-03-07', 'Bemærkning', 1, 1)")));
    QString answers(176, u'1');
    answers[0] = u'9';
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                        "QUESTIONNUMBER, MODE) VALUES (4711, '%1', 175, 9)")
                             .arg(answers)));
    QWidget parent;
    bool opened = false;
    QImage shown, drawn, unnumbered;
    runEntry(
        5, 4711, TestPersonRecord(), *db, &parent,
        [&](TestRunWindow* w) {
            EXPECT_EQ(w->run().person.ID, 4711);
            shown = w->grab(QRect(0, 0, 800, 100)).toImage();
            const int height = w->height();
            for (auto [image, id] : {std::pair{&drawn, 4711}, std::pair{&unnumbered, 0}}) {
                *image = QImage(800, height, shown.format());
                QPainter painter(image);
                TestPersonRecord person = w->run().person;
                person.ID = id;
                drawResultPageBackground(painter, height, person);
            }
            QTest::keyClick(w, Qt::Key_Escape);
        },
        &opened);
    ASSERT_TRUE(opened);
    EXPECT_EQ(shown, drawn.copy(0, 0, 800, 100));
    EXPECT_NE(shown, unnumbered.copy(0, 0, 800, 100));
}
