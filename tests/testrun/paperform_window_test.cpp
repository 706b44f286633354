// The paper-form grid in the real test-run window: keys, clicks, the yellow cursor, and
// what a confirmed form stores.
#include "fonts.h"
#include "messagebox.h"
#include "offscreen.h"
#include "paperformpage.h"
#include "qstrings.h"
#include "resultpage.h"
#include "runbitmaps.h"
#include "runstate.h"
#include "runwindow_support.h"
#include "textout.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using tessutil::msgtest::setNextAnswer;
using tessutil::msgtest::takeMessages;

namespace {

const QColor kYellow(255, 255, 0);
const QColor kLightBlue(207, 224, 243);
const QColor kFilled(239, 214, 198);

// Counts the pixels of the area by colour: white, yellow, and all others.
struct Counts {
    int white = 0, yellow = 0, other = 0;
};
Counts count(const QImage& image, const QRect& area)
{
    Counts c;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour(image.pixel(x, y));
            if (colour == QColor(Qt::white))
                ++c.white;
            else if (colour == kYellow)
                ++c.yellow;
            else
                ++c.other;
        }
    return c;
}

QImage shown(TestRunWindow* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A paper-form run of a person who is not stored: `inWindow` runs on its open page.
void onPaperForm(const std::function<void(TestRunWindow*)>& inWindow)
{
    auto db = TestDatabase::create(Engine::SQLite);
    ASSERT_TRUE(db);
    QWidget parent;
    TestPersonRecord person;
    bool opened = false;
    runEntry(2, 0, person, *db, &parent, inWindow, &opened);
    EXPECT_TRUE(opened);
}

} // namespace

class PaperFormWindow : public RunWindowTest {
  protected:
    void SetUp() override { openDatabase(QStringLiteral("Papirskema")); }
};

// 175 answers keyed in, some changed by Space, arrows and clicks, confirmed after a Cancel.
TEST_P(PaperFormWindow, KeyedAnswersAreStoredWithHighestItemZero)
{
    QByteArray expected(kAnswerLength, '9');
    const int result = runEntry(
        2, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            EXPECT_EQ(w->size(), QSize(800, 800));
            EXPECT_EQ(w->pos(), QPoint(rs.screenWidth / 2 - 400, rs.screenHeight / 2 - 400));
            EXPECT_EQ(w->continueButton()->geometry(), QRect(17, 682, 100, 40));
            EXPECT_EQ(w->backButton()->geometry(), QRect(17, 732, 100, 40));
            EXPECT_EQ(w->focusWidget(), w->continueButton());
            for (int item = 1; item <= kItemCount; ++item) {
                const bool yes = item % 4 == 0;
                const Qt::KeyboardModifiers keypad =
                    item % 3 == 0 ? Qt::KeypadModifier : Qt::NoModifier;
                press(w, yes ? Qt::Key_1 : Qt::Key_2, keypad);
                expected[item] = yes ? '1' : '2';
            }
            EXPECT_EQ(rs.paperCursor, 1) << "175 keys leave the cursor on item 1";
            EXPECT_EQ(rs.answers, expected);

            press(w, Qt::Key_Up); // to 175
            EXPECT_EQ(rs.paperCursor, 175);
            press(w, Qt::Key_Space); // 175 cleared, cursor to 1
            expected[175] = '9';
            EXPECT_EQ(rs.paperCursor, 1);
            press(w, Qt::Key_Down);
            press(w, Qt::Key_Down);
            press(w, Qt::Key_1); // item 3
            expected[3] = '1';
            const PaperFormLayout layout = currentPaperFormLayout();
            clickAt(w, layout.numberEnd[50] + QPoint(-5, 5)); // the number clears
            expected[50] = '9';
            EXPECT_EQ(rs.paperCursor, 51);
            clickAt(w, layout.falseCircle(120).center());
            expected[120] = '2';
            EXPECT_EQ(rs.paperCursor, 121);
            clickAt(w, {5, 790}); // nothing
            EXPECT_EQ(rs.answers, expected);

            setNextAnswer(tessutil::IdCancel);
            press(w, Qt::Key_Return);
            EXPECT_EQ(rs.windowMode, ModePaperForm);
            EXPECT_EQ(rs.paperCursor, 121);
            EXPECT_EQ(rs.answers, expected);
            QTest::mouseClick(w->continueButton(), Qt::LeftButton);
            settle(w);
            EXPECT_EQ(rs.windowMode, ModeResult);
            EXPECT_EQ(w->size(), QSize(800, workAreaBottom())) << "the result page";
            const auto boxes = takeMessages();
            ASSERT_EQ(boxes.size(), 2);
            EXPECT_EQ(boxes[0].text,
                      QStringLiteral("Du har nu markeret alle svar. Hvis du vil gå tilbage og "
                                     "ændre et svar, trykker du \"Annuller\". Vil du registrere "
                                     "svarene, trykker du \"OK\"."));
            EXPECT_EQ(boxes[0].style, tessutil::MsgOkCancel | tessutil::MsgIconWarning);
            EXPECT_EQ(boxes[0].owner, QStringLiteral("testRunWindow"));
            press(w, Qt::Key_Escape);
        },
        &opened);
    ASSERT_TRUE(opened);
    EXPECT_EQ(result, 1);
    const QString id = db->scalar("SELECT ID FROM PERSONALDATA");
    EXPECT_EQ(db->scalar("SELECT NAME FROM PERSONALDATA WHERE ID = " + id),
              QStringLiteral("Papirskema"));
    EXPECT_EQ(db->scalar("SELECT ANSWERS FROM PASECDATA WHERE PERSONALDATA_ID = " + id),
              QString::fromLatin1(expected));
    EXPECT_EQ(db->scalar("SELECT QUESTIONNUMBER FROM PASECDATA"), "0");
    EXPECT_EQ(db->scalar("SELECT MODE FROM PASECDATA"), "9");
}

TEST_P(PaperFormWindow, EscAndTilbageDropTheAnswers)
{
    for (bool byButton : {false, true}) {
        const int result = runEntry(
            2, 0, person, *db, &parent,
            [&](TestRunWindow* w) {
                press(w, Qt::Key_1);
                press(w, Qt::Key_2);
                if (byButton)
                    QTest::mouseClick(w->backButton(), Qt::LeftButton);
                else
                    press(w, Qt::Key_Escape);
            },
            &opened);
        EXPECT_TRUE(opened);
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
    EXPECT_TRUE(takeMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, PaperFormWindow,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineParamName);

// The yellow cursor: the white parts of the cursor item's circles, nothing else.
TEST(PaperFormPage, TheCursorTurnsOnlyWhiteYellow)
{
    onPaperForm([&](TestRunWindow* w) {
        const PaperFormLayout layout = currentPaperFormLayout();
        QImage page = shown(w);
        // The panel, the help text's first line and the grid's first item.
        EXPECT_EQ(QColor(page.pixel(12, 32)), kLightBlue);
        EXPECT_EQ(QColor(page.pixel(10, 30)), QColor(Qt::black));
        EXPECT_EQ(QColor(page.pixel(786, 779)), QColor(Qt::black));
        EXPECT_EQ(QColor(page.pixel(400, 10)), QColor(216, 216, 232));
        EXPECT_GT(count(page, QRect(160, 40, 100, 15)).other, 20) << "help text";
        EXPECT_EQ(layout.trueCircle[1].topLeft(), QPoint(162, 98));

        // On item 1 the cursor: white gone, yellow there; item 2 untouched.
        const Counts onCursor = count(page, layout.cursorArea(1));
        EXPECT_EQ(onCursor.white, 0);
        EXPECT_GT(onCursor.yellow, 300);
        const Counts plainItem = count(page, layout.cursorArea(2));
        EXPECT_EQ(plainItem.yellow, 0);
        EXPECT_EQ(plainItem.white + plainItem.other, onCursor.yellow + onCursor.other);

        // Item 1 answered '1', cursor back on it: its filled circle stays, the false
        // circle turns yellow.
        press(w, Qt::Key_1);
        press(w, Qt::Key_Up);
        page = shown(w);
        const QImage filled = runBitmap(223).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(page.copy(QRect(layout.trueCircle[1].topLeft(), QSize(19, 20))),
                  filled.copy(0, 0, 19, 20));
        EXPECT_EQ(count(page, layout.falseCircle(1).adjusted(0, 0, -2, 0)).white, 0);
        EXPECT_GT(count(page, layout.falseCircle(1)).yellow, 150);
        EXPECT_EQ(QColor(page.pixel(layout.trueCircle[1].center())), kFilled);
        // Item 2 has lost the cursor: its circles are white again.
        EXPECT_EQ(count(page, layout.cursorArea(2)).yellow, 0);
        EXPECT_GT(count(page, layout.cursorArea(2)).white, 300);

        const QString folder = qEnvironmentVariable("KESTRIN_SCREENSHOTS");
        if (!folder.isEmpty()) {
            press(w, Qt::Key_Down);
            for (int i = 0; i < 40; ++i)
                press(w, i % 3 ? Qt::Key_2 : Qt::Key_1);
            shown(w).save(QDir(folder).filePath(QStringLiteral("paperform.png")));
        }
    });
}

// The help text above the grid: every line of it stands whole on the page, and the grid's
// first row starts below its last line, with the panel's ground between them.
TEST(PaperFormPage, TheHelpTextStandsWholeAboveTheGrid)
{
    onPaperForm([&](TestRunWindow* w) {
        const QImage page = shown(w);
        // The text alone, written as the page writes it, on the panel's ground.
        tessutil::OffscreenPage alonePage(page.size());
        QPainter& p = alonePage.painter();
        p.fillRect(QRect(QPoint(0, 0), page.size()), kLightBlue);
        p.translate(kPaperPanelOrigin);
        p.setFont(tessutil::createFont(QStringLiteral("Arial"), 15));
        tessutil::textOut(p, kPaperHelpTop, qStr(704), kPaperHelpLeft, kPaperHelpRight, true);
        const QImage alone = alonePage.image().convertToFormat(QImage::Format_RGB32);

        // Its rows of ink, and every pixel of it found unchanged on the page: no number,
        // circle or cursor drawn over any line.
        int firstRow = -1, lastRow = -1, covered = 0;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x) {
                if (QColor(alone.pixel(x, y)) == kLightBlue)
                    continue;
                if (firstRow < 0)
                    firstRow = y;
                lastRow = y;
                if (page.pixel(x, y) != alone.pixel(x, y))
                    ++covered;
            }
        ASSERT_GE(firstRow, 0) << "the text draws nothing";
        EXPECT_EQ(covered, 0) << "pixels of the help text drawn over";

        // The grid's first row (circles and numbers of items 1, 31, ... 151) lies below
        // the text's last row of ink.
        const PaperFormLayout layout = currentPaperFormLayout();
        for (int item : {1, 31, 61, 91, 121, 151}) {
            EXPECT_LT(lastRow, layout.trueCircle[item].top()) << item;
            EXPECT_LT(lastRow, layout.numberEnd[item].y()) << item;
        }
        // Between them nothing but the panel's ground.
        for (int y = lastRow + 1; y < layout.trueCircle[1].top(); ++y)
            for (int x = kPaperPanelOrigin.x() + 1; x < kPaperPanelOrigin.x() + 776; ++x)
                ASSERT_EQ(QColor(page.pixel(x, y)), kLightBlue) << x << "," << y;
        // The text starts below the panel's top edge.
        EXPECT_GT(firstRow, kPaperPanelOrigin.y());

        const QString folder = qEnvironmentVariable("KESTRIN_SCREENSHOTS");
        if (!folder.isEmpty())
            page.save(QDir(folder).filePath(QStringLiteral("paperform-helptext.png")));
    });
}
