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

// Pixels of the area in a red (the note of an item still to settle) and in a dark grey or
// black (ink).
struct Ink {
    int red = 0, dark = 0;
};
Ink ink(const QImage& image, const QRect& area)
{
    Ink c;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour(image.pixel(x, y));
            if (colour.red() > 120 && colour.green() < 90 && colour.blue() < 90)
                ++c.red;
            else if (colour.red() < 110 && colour.green() < 110 && colour.blue() < 110)
                ++c.dark;
        }
    return c;
}

// The title strip right of the program's name, where a form keyed twice says its keying.
QImage keyingTitle(TestRunWindow* w)
{
    return shown(w).copy(kKeyingTitleLeft, 1, 800 - kKeyingTitleLeft - 1, 18);
}

// The help text above the grid (string `text`): every line of it stands whole on the page,
// and the grid's first row starts below its last line, with the panel's ground between them.
void expectHelpTextAboveTheGrid(const QImage& page, int text)
{
    // The text alone, written as the page writes it, on the panel's ground.
    tessutil::OffscreenPage alonePage(page.size());
    QPainter& p = alonePage.painter();
    p.fillRect(QRect(QPoint(0, 0), page.size()), kLightBlue);
    p.translate(kPaperPanelOrigin);
    p.setFont(tessutil::createFont(QStringLiteral("Arial"), 15));
    tessutil::textOut(p, kPaperHelpTop, qStr(text), kPaperHelpLeft, kPaperHelpRight, true);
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
}

} // namespace

class PaperFormWindow : public RunWindowTest {
  protected:
    void SetUp() override { openDatabase(QStringLiteral("Papirskema")); }
};

// 175 answers keyed in, some changed by Space, arrows and clicks, confirmed after a Cancel;
// stored without response times.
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
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM RESPONSETIMES"), "0") << "a paper form has no times";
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

// Keyed twice: the second keying on an empty grid under its own title line, the items where
// the keyings differ listed and shown with both answers, each settled with the grid's keys or
// a click, and only then the run stored, with the answers as settled.
TEST_P(PaperFormWindow, KeyedTwiceTheDifferencesAreSettledBeforeTheRunIsStored)
{
    DoubleEntrySetting twice(true);
    QByteArray first(kAnswerLength, '9');
    for (int item = 1; item <= kItemCount; ++item)
        first[item] = item % 2 ? '1' : '2';
    QByteArray second = first;
    second[7] = '2';
    second[88] = '9';
    second[100] = '1';
    second[175] = '2';
    QByteArray settled = first; // 7 as first keyed, 88 unanswered, 100 '2', 175 '1'
    settled[88] = '9';
    const int result = runEntry(
        2, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            const PaperFormLayout layout = currentPaperFormLayout();
            const QImage firstTitle = keyingTitle(w);
            EXPECT_GT(ink(firstTitle, firstTitle.rect()).dark, 50) << "the first keying's title";
            keyPaperForm(w, first);
            setNextAnswer(tessutil::IdOk);
            press(w, Qt::Key_Return);

            // The second keying: the grid empty again, the cursor on item 1, its own title.
            EXPECT_EQ(rs.windowMode, ModePaperForm);
            EXPECT_EQ(rs.keying.stage, KeyingSecond);
            EXPECT_EQ(rs.answers, QByteArray(kAnswerLength, '9'));
            EXPECT_EQ(rs.paperCursor, 1);
            EXPECT_NE(keyingTitle(w), firstTitle);
            const QImage empty = shown(w);
            for (int item : {2, 3, 175})
                EXPECT_EQ(count(empty, layout.cursorArea(item)).other,
                          count(empty, layout.cursorArea(kItemCount - 1)).other)
                    << "item " << item << " as unanswered";
            EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
            keyPaperForm(w, second);
            setNextAnswer(tessutil::IdOk);
            press(w, Qt::Key_Return);

            // The differences: listed, shown with both answers, the cursor on the first.
            EXPECT_EQ(rs.keying.stage, KeyingSettling);
            EXPECT_EQ(rs.paperCursor, 7);
            auto boxes = takeMessages();
            ASSERT_EQ(boxes.size(), 3);
            EXPECT_EQ(boxes[2].text, qStr(StrKeyingsDiffer).arg(4).arg("7, 88, 100, 175"));
            EXPECT_TRUE(boxes[2].text.startsWith(QStringLiteral(
                "Den 2. indtastning afviger fra den 1. ved 4 items: 7, 88, 100, 175.")));
            QImage page = shown(w);
            for (int item : {7, 88, 100, 175})
                EXPECT_GT(ink(page, keyingNoteArea(layout, item)).red, 8) << item;
            EXPECT_EQ(ink(page, keyingNoteArea(layout, 8)).red +
                          ink(page, keyingNoteArea(layout, 8)).dark,
                      0)
                << "nothing beside an item the keyings agree on";
            expectHelpTextAboveTheGrid(page, StrSettlingHelp);
            const QString folder = qEnvironmentVariable("KESTRIN_SCREENSHOTS");
            if (!folder.isEmpty())
                page.save(QDir(folder).filePath(QStringLiteral("paperform-differences.png")));

            // Not stored while a difference is left: the leader is told and sent to it.
            rs.paperCursor = 100;
            press(w, Qt::Key_Return);
            boxes = takeMessages();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].text, qStr(StrDifferencesLeft).arg(4).arg(7));
            EXPECT_EQ(rs.paperCursor, 7);
            EXPECT_EQ(rs.windowMode, ModePaperForm);

            press(w, Qt::Key_1);     // 7
            press(w, Qt::Key_Space); // 88 to unanswered
            EXPECT_EQ(rs.paperCursor, 100);
            press(w, Qt::Key_2); // 100, one the keyings did not give for it
            press(w, Qt::Key_3); // nothing
            EXPECT_EQ(rs.paperCursor, 175);
            clickAt(w, layout.trueCircle[175].center());
            EXPECT_EQ(rs.answers, settled);
            page = shown(w);
            for (int item : {7, 88, 100, 175}) {
                EXPECT_EQ(ink(page, keyingNoteArea(layout, item)).red, 0) << item;
                EXPECT_GT(ink(page, keyingNoteArea(layout, item)).dark, 8) << item;
            }
            EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
            setNextAnswer(tessutil::IdOk);
            press(w, Qt::Key_Return);
            EXPECT_EQ(rs.windowMode, ModeResult);
            boxes = takeMessages();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].text, qStr(877));
            press(w, Qt::Key_Escape);
        },
        &opened);
    ASSERT_TRUE(opened);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(db->scalar("SELECT ANSWERS FROM PASECDATA"), QString::fromLatin1(settled));
    EXPECT_EQ(db->scalar("SELECT MODE FROM PASECDATA"), "9");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "1");
}

// Keyings that agree are stored at the second confirmation; the setting off keys the form once
// with no title line; Esc in the second keying drops both keyings.
TEST_P(PaperFormWindow, KeyingsThatAgreeAreStoredAndOffMeansOnce)
{
    QByteArray answers(kAnswerLength, '9');
    for (int item = 1; item <= kItemCount; ++item)
        answers[item] = item % 3 ? '2' : '1';
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "double entry on" : "double entry off");
        DoubleEntrySetting setting(on);
        int confirmations = 0;
        const int result = runEntry(
            2, 0, person, *db, &parent,
            [&](TestRunWindow* w) {
                const QImage title = keyingTitle(w);
                EXPECT_EQ(ink(title, title.rect()).dark > 0, on) << "a title line only when on";
                while (w->run().windowMode == ModePaperForm && confirmations < 3) {
                    keyPaperForm(w, answers);
                    setNextAnswer(tessutil::IdOk);
                    press(w, Qt::Key_Return);
                    ++confirmations;
                }
                press(w, Qt::Key_Escape);
            },
            &opened);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(confirmations, on ? 2 : 1);
        EXPECT_EQ(db->scalar("SELECT ANSWERS FROM PASECDATA ORDER BY PERSONALDATA_ID DESC"),
                  QString::fromLatin1(answers));
        const auto boxes = takeMessages();
        EXPECT_EQ(boxes.size(), on ? 2 : 1) << "message 877 for each keying, nothing else";
    }

    DoubleEntrySetting twice(true);
    const QString before = db->scalar("SELECT COUNT(*) FROM PERSONALDATA");
    const int result = runEntry(
        2, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            keyPaperForm(w, answers);
            setNextAnswer(tessutil::IdOk);
            press(w, Qt::Key_Return);
            press(w, Qt::Key_1);
            press(w, Qt::Key_Escape);
        },
        &opened);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), before);
    takeMessages();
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

TEST(PaperFormPage, TheHelpTextStandsWholeAboveTheGrid)
{
    onPaperForm([&](TestRunWindow* w) {
        const QImage page = shown(w);
        expectHelpTextAboveTheGrid(page, 704);
        const QString folder = qEnvironmentVariable("KESTRIN_SCREENSHOTS");
        if (!folder.isEmpty())
            page.save(QDir(folder).filePath(QStringLiteral("paperform-helptext.png")));
    });
}
