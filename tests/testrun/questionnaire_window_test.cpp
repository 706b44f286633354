// The respondent's pages in the real test-run window, driven by keys and clicks, and what
// a completed run stores.
#include "messagebox.h"
#include "recovery.h"
#include "runbitmaps.h"
#include "runstate.h"
#include "runwindow_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using tessutil::msgtest::setNextAnswer;
using tessutil::msgtest::takeMessages;

namespace {

const QColor kBeige(232, 217, 187);
const QColor kLightGrey(230, 230, 230);
const QColor kLightBlue(207, 224, 243);

// A property that was never set gives an invalid QVariant, which toBool() turns into false, so
// false also means that nobody has set the flag yet.
bool screenSaverFlag()
{
    return qApp->property("screenSaverRunning").toBool();
}

// takeMessages() hands over the recorded boxes and empties the record, so a check sees only what
// was shown since the previous call. A box left unread turns up in the next check.
QStringList messageTexts()
{
    QStringList texts;
    for (const auto& m : takeMessages())
        texts << m.text;
    return texts;
}

// Saves what the window shows when KESTRIN_SCREENSHOTS names a folder (for looking at).
QImage shot(TestRunWindow* w, const char* name)
{
    const QImage image = w->grab().toImage();
    const QString folder = qEnvironmentVariable("KESTRIN_SCREENSHOTS");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    return image;
}

// Whether the area of the image shows the bitmap pixel for pixel.
bool showsBitmap(const QImage& image, QPoint at, int bitmap)
{
    // The bitmap's own size sets the compared area. Both sides are brought to RGB32 because QImage
    // calls two images unequal when their formats differ, even if the colours are the same.
    const QImage expected = runBitmap(bitmap).convertToFormat(QImage::Format_RGB32);
    return image.convertToFormat(QImage::Format_RGB32).copy(QRect(at, expected.size())) == expected;
}

// Every pixel of the area has the colour.
bool plain(const QImage& image, const QRect& area, const QColor& colour)
{
    // bottom() and right() of a QRect are the last row and column inside it, hence <=. The points
    // (11, 30) and (600, 208) span 590 by 179 pixels, with both corners checked.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(image.pixel(x, y)) != colour)
                return false;
    return true;
}

} // namespace

class QuestionnaireWindow : public RunWindowTest {
  protected:
    void SetUp() override { openDatabase(QStringLiteral("Skærmtest")); }

    // A whole run answered with one key and left through the finish page; whether the run
    // was stored.
    bool runAnsweredWith(Qt::Key key)
    {
        bool stored = false;
        runEntry(
            1, 0, person, *db, &parent,
            [&](TestRunWindow* w) {
                TestRunState& rs = w->run();
                toFirstItem(w);
                while (rs.windowMode == ModeItems)
                    press(w, key);
                EXPECT_EQ(rs.windowMode, ModeFinish);
                stored = !rs.unstored;
                EXPECT_TRUE(pressAnsweringLogin(w, Qt::Key_Escape, QStringLiteral("kode123")));
            },
            &opened);
        EXPECT_TRUE(opened);
        return stored;
    }
};

// From the instructions to the stored answers, by keys, with "Tilbage", "Hjælp", "Næste",
// Enter, a click and a double click on the way.
TEST_P(QuestionnaireWindow, AWholeRunByKeysStoresWhatWasTyped)
{
    // Indexed by item number: '1' for true, '2' for false, '9' for not answered. Index 0 belongs
    // to no item and stays '9'.
    QByteArray expected(kAnswerLength, '9');
    std::vector<bool> lockAt;
    QRect backOnInstructions, continueOnFinish;
    bool backHiddenAfterHelp = false;
    bool wentBack = false, helped = false, sideBack = false;
    // An ASSERT inside the callback only leaves the lambda, not the test, so the outcome of the
    // run is checked again after runEntry() returns.
    const int result = runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            lockAt.push_back(screenSaverFlag()); // instructions
            backOnInstructions = w->backButton()->geometry();
            press(w, Qt::Key_Return);
            ASSERT_EQ(rs.page, 2);
            press(w, Qt::Key_Return); // the example is not answered yet
            EXPECT_EQ(messageTexts(),
                      QStringList{QStringLiteral(
                          "Prøv at klikke i ruden ud for nogle af alternativerne !")});
            press(w, Qt::Key_2);
            EXPECT_EQ(rs.exampleAnswers, QByteArray("929"));
            press(w, Qt::Key_Return);
            ASSERT_EQ(rs.windowMode, ModeItems);
            ASSERT_EQ(rs.currentItem, 1);
            lockAt.push_back(screenSaverFlag()); // items

            // The loop asks the window for the current item instead of counting, so the detours
            // below can go back or skip and simply continue. Item 175 is left out because its
            // answer opens the closing question.
            while (rs.windowMode == ModeItems && rs.currentItem < 175) {
                const int item = rs.currentItem;
                // Item 10 comes up twice because of the step back. The flag lets the second visit
                // fall through to the ordinary answer; without it the test would go back for ever.
                if (item == 10 && !wentBack) {
                    wentBack = true;
                    press(w, Qt::Key_Escape); // "Tilbage" as Esc: item 9 once more
                    ASSERT_EQ(rs.currentItem, 9);
                    press(w, Qt::Key_1);
                    // Item 9 already had '2' from the pattern (9 % 7 is 2, 9 % 5 is 4), so '1'
                    // shows that a new answer replaces the old one.
                    expected[9] = '1';
                    continue;
                }
                // There is no continue here: the trip through the instructions must end on item 40
                // again, and the same round then answers it like the others.
                if (item == 40 && !helped) {
                    helped = true;
                    clickAt(w, {650, 300}); // "Hjælp"
                    EXPECT_EQ(rs.windowMode, ModeInstructions);
                    EXPECT_EQ(rs.page, 1);
                    backHiddenAfterHelp = !w->backButton()->isVisible();
                    press(w, Qt::Key_Return);
                    press(w, Qt::Key_Return); // the example is answered already
                    EXPECT_EQ(rs.windowMode, ModeItems);
                    EXPECT_EQ(rs.currentItem, 40);
                }
                if (item == 60) {
                    clickAt(w, {650, 350}); // "Næste": 60 stays unanswered
                    continue;
                }
                if (item == 80 && !sideBack) {
                    sideBack = true;
                    clickAt(w, {650, 240}); // "Tilbage" side button
                    ASSERT_EQ(rs.currentItem, 79);
                    clickAt(w, rs.trueBoxes[79].center());
                    expected[79] = '1';
                    continue;
                }
                if (item == 100) {
                    press(w, Qt::Key_Return); // Enter is "next"
                    continue;
                }
                // QTest is called directly, so settle() has to follow before the state is read. If
                // the second press reached item 121, a '2' would be stored there while the loop
                // went on at 122, and the comparison with the table would fail.
                if (item == 120) {
                    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier,
                                       rs.falseBoxes[120].center());
                    settle(w);
                    expected[120] = '2';
                    continue;
                }
                // The pattern mixes both answers: 21 is divisible by 7 and gives '1', 22 gives
                // '2', and 26 gives '1' because 26 % 5 is 1. Multiples of 11 go through the
                // numeric keypad, so 11 tries its 1 and 22 its 2.
                const bool yes = item % 7 == 0 || item % 5 == 1;
                if (item % 11 == 0)
                    press(w, yes ? Qt::Key_1 : Qt::Key_2, Qt::KeypadModifier);
                else
                    press(w, yes ? Qt::Key_1 : Qt::Key_2);
                expected[item] = yes ? '1' : '2';
            }
            ASSERT_EQ(rs.currentItem, 175);
            // Cancel keeps item 175 with its new answer; the second answer completes.
            setNextAnswer(tessutil::IdCancel);
            // The prepared Cancel holds for one box only. The box after the second key gets no
            // prepared answer and completes the run, as ModeFinish below shows.
            press(w, Qt::Key_1);
            EXPECT_EQ(rs.windowMode, ModeItems);
            EXPECT_EQ(rs.currentItem, 175);
            EXPECT_EQ(rs.answers[175], '1');
            press(w, Qt::Key_2);
            expected[175] = '2';
            EXPECT_EQ(messageTexts(),
                      QStringList(2, QStringLiteral("Du har nu besvaret alle spørgsmål. Hvis du "
                                                    "vil gå tilbage og ændre et svar, klikker "
                                                    "du på \"Annuller\". Vil du afslutte, "
                                                    "klikker du på \"OK\".")));
            ASSERT_EQ(rs.windowMode, ModeFinish);
            // Read while the finish page is still open: the flag must be off as soon as the items
            // are done, not only when the window closes.
            lockAt.push_back(screenSaverFlag()); // finish
            continueOnFinish = w->continueButton()->geometry();
            EXPECT_FALSE(w->backButton()->isVisible());

            EXPECT_TRUE(pressAnsweringLogin(w, Qt::Key_Return, QStringLiteral("kode123")));
            EXPECT_EQ(rs.windowMode, ModeResult);
            EXPECT_EQ(parent.geometry().size(), QSize(800, 600));
            press(w, Qt::Key_Escape);
        },
        &opened);
    ASSERT_TRUE(opened);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lockAt, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(screenSaverFlag());
    EXPECT_EQ(backOnInstructions, QRect(290, 537, 100, 40));
    EXPECT_EQ(continueOnFinish, QRect(350, 537, 100, 40));
    EXPECT_TRUE(backHiddenAfterHelp);
    // Guards the test itself: the two items passed without an answer must still be '9' here, so
    // that the comparison with PASECDATA also covers how an open answer is stored.
    EXPECT_EQ(expected[60], '9');
    EXPECT_EQ(expected[100], '9');

    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "1");
    EXPECT_EQ(db->scalar("SELECT NAME FROM PERSONALDATA"), QStringLiteral("Skærmtest"));
    const QString id = db->scalar("SELECT ID FROM PERSONALDATA");
    EXPECT_EQ(db->scalar("SELECT EXTRA2 FROM PERSONALDATA"), "1");
    EXPECT_EQ(db->scalar("SELECT ANSWERS FROM PASECDATA WHERE PERSONALDATA_ID = " + id),
              QString::fromLatin1(expected));
    EXPECT_EQ(db->scalar("SELECT QUESTIONNUMBER FROM PASECDATA"), "175");
    EXPECT_EQ(db->scalar("SELECT MODE FROM PASECDATA"), "9");
    EXPECT_EQ(person.ID, 0) << "the program's record is never written";
    EXPECT_TRUE(takeMessages().isEmpty());
}

// A double click on a box is two presses: both apply to the item on screen, one advance.
TEST_P(QuestionnaireWindow, ADoubleClickAnswersOnlyThatItem)
{
    runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            toFirstItem(w);
            ASSERT_EQ(rs.currentItem, 1);
            const QPoint box = rs.trueBoxes[1].center();
            QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, box);
            settle(w);
            EXPECT_EQ(rs.currentItem, 2);
            EXPECT_EQ(rs.answers.mid(1, 3), QByteArray("199"));
            // Fast keys before the redraw: the second key answers the same item again.
            QTest::keyClick(w, Qt::Key_2);
            // Without settle() between the keys the advance is still pending when the second one
            // comes: item 2 first gets '2', then '1', and the window moves on once, to 3.
            QTest::keyClick(w, Qt::Key_1);
            settle(w);
            EXPECT_EQ(rs.currentItem, 3);
            EXPECT_EQ(rs.answers.mid(1, 3), QByteArray("119"));
            // highestItem follows the answers, not the screen: it is 2 while item 3 is showing.
            EXPECT_EQ(rs.highestItem, 2);
            // Keys the item page has no use for change nothing.
            for (Qt::Key key : {Qt::Key_3, Qt::Key_A, Qt::Key_Left, Qt::Key_Space, Qt::Key_Down,
                                Qt::Key_Up, Qt::Key_Tab})
                press(w, key);
            EXPECT_EQ(rs.currentItem, 3);
            EXPECT_EQ(rs.answers.mid(1, 3), QByteArray("119"));
            EXPECT_EQ(rs.windowMode, ModeItems);
        },
        &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0") << "nothing stored early";
}

// Takes both ways from the items back to the instructions: from item 1 to the example page with
// the back button visible, and by the help button with it hidden. From there Esc ends the run only
// after an accepted login, and the result is 0 because the items were not completed.
TEST_P(QuestionnaireWindow, TilbageOnItem1LeadsToTheExampleAndEscAlwaysAsksTheLogin)
{
    const int result = runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            toFirstItem(w);
            clickAt(w, {650, 250}); // "Tilbage" on item 1
            EXPECT_EQ(rs.windowMode, ModeInstructions);
            EXPECT_EQ(rs.page, 2);
            EXPECT_TRUE(w->backButton()->isVisible());
            press(w, Qt::Key_Return); // back to item 1
            EXPECT_EQ(rs.windowMode, ModeItems);
            EXPECT_EQ(rs.currentItem, 1);
            press(w, Qt::Key_2);
            press(w, Qt::Key_2);
            clickAt(w, {650, 300}); // "Hjælp" on item 3: the instructions without "Tilbage"
            EXPECT_FALSE(w->backButton()->isVisible());
            // Esc asks, the login is cancelled
            EXPECT_TRUE(pressAnsweringLogin(w, Qt::Key_Escape, QString()));
            EXPECT_EQ(rs.windowMode, ModeInstructions);
            EXPECT_TRUE(pressAnsweringLogin(w, Qt::Key_Escape, QStringLiteral("kode123")));
        },
        &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
}

// A database that fails at completion: reported, nothing half stored, the run goes on; the
// answers stay in the recovery file, and the test leader is told so when the run ends.
TEST_P(QuestionnaireWindow, AFailedStoreIsReportedAndTheRunGoesOn)
{
    // A file left by an earlier run could pass for the one this run is expected to leave.
    QFile::remove(recoveryFilePath());
    const int result = runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            toFirstItem(w);
            for (int i = 1; i < 175; ++i) {
                w->command(1068);
                settle(w);
            }
            ASSERT_EQ(rs.currentItem, 175);
            // Dropped only now, so the run has worked normally up to its last answer. PERSONALDATA
            // still exists and could take its row; the count of 0 below shows that the two writes
            // stand or fall together.
            ASSERT_TRUE(db->exec("DROP TABLE PASECDATA"));
            press(w, Qt::Key_1);
            EXPECT_EQ(rs.windowMode, ModeFinish);
            const auto boxes = takeMessages();
            // The closing question and the report of the failed store, the latter on the run
            // window itself.
            ASSERT_EQ(boxes.size(), 2);
            EXPECT_EQ(boxes[1].owner, QStringLiteral("testRunWindow"));
            // The finish page ends the run with 1
            EXPECT_TRUE(pressAnsweringLogin(w, Qt::Key_Escape, QStringLiteral("kode123")));
        },
        &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
    // This note comes when the run has ended, so its owner is the main window and not the run
    // window.
    const auto after = takeMessages();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].text, QStringLiteral("Testen kunne ikke gemmes i databasen. Svarene er "
                                            "bevaret på denne arbejdsstation, og KESTRIN tilbyder "
                                            "at fortsætte testen og gemme den, når databasen kan "
                                            "nås igen."));
    EXPECT_EQ(after[0].owner, QStringLiteral("mainWindow"));
    RecoveryRecord kept;
    ASSERT_EQ(readRecoveryFile(&kept, nullptr), RecoveryState::Found);
    EXPECT_EQ(kept.item, 175);
    EXPECT_EQ(kept.answers[175], '1');
    EXPECT_EQ(kept.person.NAME, person.NAME);
    removeRecoveryFile();
}

// The time of each item from its showing to its last answer, on the window's clock (here
// one the test moves), stored with the answers: the pauses left out, a change counted.
TEST_P(QuestionnaireWindow, ResponseTimesAreStoredWithTheAnswers)
{
    qint64 now = 0;
    std::map<int, std::pair<int, int>> expected; // item: milliseconds, changes
    const int result = runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            w->setClock([&now] { return now; });
            toFirstItem(w);
            while (rs.windowMode == ModeItems && rs.currentItem <= 175) {
                const int item = rs.currentItem;
                if (item == 30 && !expected.count(30)) {
                    // Back to item 29, changed after 700 ms on it, then on.
                    press(w, Qt::Key_Escape);
                    ASSERT_EQ(rs.currentItem, 29);
                    now += 700;
                    press(w, Qt::Key_1);
                    expected[29] = {700, 1};
                    now += 100;
                    press(w, Qt::Key_2);
                    expected[30] = {100, 0};
                    continue;
                }
                if (item == 50) {
                    press(w, Qt::Key_Return); // passed by unanswered: no time
                    continue;
                }
                const int ms = 400 + 37 * item;
                now += ms;
                press(w, Qt::Key_2);
                expected[item] = {ms, 0};
                if (item == 175)
                    break;
            }
            ASSERT_EQ(rs.windowMode, ModeFinish);
            EXPECT_TRUE(pressAnsweringLogin(w, Qt::Key_Escape, QStringLiteral("kode123")));
        },
        &opened);
    ASSERT_TRUE(opened);
    EXPECT_EQ(result, 1);
    takeMessages();
    const QString id = db->scalar("SELECT ID FROM PERSONALDATA");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM RESPONSETIMES"), "174");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM RESPONSETIMES WHERE PERSONALDATA_ID = " + id +
                         " AND TESTNUMBER = 1"),
              "174");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM RESPONSETIMES WHERE ITEM = 50"), "0");
    for (const auto& [item, time] : expected) {
        const QString row = db->scalar(
            QStringLiteral(
                "SELECT MILLISECONDS || ' ' || CHANGES FROM RESPONSETIMES WHERE ITEM = %1")
                .arg(item));
        EXPECT_EQ(row, QStringLiteral("%1 %2").arg(time.first).arg(time.second)) << item;
    }
}

// Times that cannot be stored keep the whole run out of the database: the person, the answers
// and the times stand together or not at all.
TEST_P(QuestionnaireWindow, ARunWhoseTimesFailIsNotStoredAtAll)
{
    QFile::remove(recoveryFilePath());
    // A row in the way of the new person's first time.
    ASSERT_TRUE(db->exec("INSERT INTO RESPONSETIMES (PERSONALDATA_ID, TESTNUMBER, ITEM, "
                         "MILLISECONDS, CHANGES) VALUES (1, 1, 1, 5, 0)"));
    EXPECT_FALSE(runAnsweredWith(Qt::Key_1));
    takeMessages();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "0");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PASECDATA"), "0");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM RESPONSETIMES"), "1");
    removeRecoveryFile();
}

// An installation whose database has no table for the times yet stores its runs without them.
TEST_P(QuestionnaireWindow, ADatabaseWithoutTheTableStoresTheRunWithoutTimes)
{
    ASSERT_TRUE(db->exec("DROP TABLE RESPONSETIMES"));
    EXPECT_TRUE(runAnsweredWith(Qt::Key_2));
    EXPECT_EQ(takeMessages().size(), 1) << "the completion's question alone";
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PASECDATA"), "1");
}

INSTANTIATE_TEST_SUITE_P(Engines, QuestionnaireWindow,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineParamName);

// What the pages show, checked at the places and in the colours of the layout.
class QuestionnairePages : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so db is not null there.
        db = TestDatabase::create(Engine::SQLite);
        ASSERT_TRUE(db);
        parent.setObjectName(QStringLiteral("mainWindow"));
        takeMessages();
    }
    std::unique_ptr<TestDatabase> db;
    QWidget parent;
    TestPersonRecord person;
    bool opened = false;
};

// Walks through the pages in the order of a run and probes each picture at chosen places. The box
// rectangles in the state belong to the page drawn last, so they must be read after that page has
// come up.
TEST_F(QuestionnairePages, PagesAreDrawnAtTheirPlaces)
{
    runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            TestRunState& rs = w->run();
            QImage page = shot(w, "instructions");
            // The points lie on both sides of the panel's edges: light blue at its inner bottom
            // left and top right corners, white just outside the top left and bottom right, and
            // beige beyond.
            EXPECT_EQ(QColor(page.pixel(5, 300)), kBeige);
            EXPECT_EQ(QColor(page.pixel(16, 36)), QColor(Qt::white));
            EXPECT_EQ(QColor(page.pixel(21, 519)), kLightBlue);
            EXPECT_EQ(QColor(page.pixel(779, 41)), kLightBlue);
            EXPECT_EQ(QColor(page.pixel(784, 525)), QColor(Qt::white));
            EXPECT_EQ(QColor(page.pixel(500, 20)), kBeige);

            press(w, Qt::Key_Return);
            press(w, Qt::Key_1);
            page = shot(w, "example");
            // The example's boxes: checked "true", empty "false", as recorded.
            EXPECT_EQ(rs.trueBoxes[1].size(), QSize(24, 24));
            EXPECT_EQ(rs.trueBoxes[1].left(), 110);
            EXPECT_EQ(rs.falseBoxes[1].left(), 200);
            EXPECT_TRUE(showsBitmap(page, rs.trueBoxes[1].topLeft(), 208));
            EXPECT_TRUE(showsBitmap(page, rs.falseBoxes[1].topLeft(), 214));

            press(w, Qt::Key_Return);
            page = shot(w, "item1");
            // Item 1: nothing above the band; the band, its bars and the side buttons.
            EXPECT_TRUE(plain(page, QRect(QPoint(11, 30), QPoint(600, 208)), kLightGrey));
            EXPECT_EQ(QColor(page.pixel(8, 26)), QColor(Qt::white));
            // The band of the current item lies between black bars near y 210 and y 391, with
            // light blue inside it and light grey below.
            EXPECT_EQ(QColor(page.pixel(400, 209)), QColor(Qt::black));
            EXPECT_EQ(QColor(page.pixel(400, 211)), QColor(Qt::black));
            EXPECT_EQ(QColor(page.pixel(787, 300)), kLightBlue);
            EXPECT_EQ(QColor(page.pixel(400, 391)), QColor(Qt::black));
            EXPECT_EQ(QColor(page.pixel(787, 500)), kLightGrey);
            EXPECT_TRUE(showsBitmap(page, {610, 225}, 211));
            EXPECT_TRUE(showsBitmap(page, {610, 278}, 213));
            EXPECT_TRUE(showsBitmap(page, {610, 330}, 212));
            // The next item in grey: its boxes are the grey ones.
            EXPECT_TRUE(showsBitmap(page, rs.trueBoxes[2].topLeft(), 116));
            // The same entry held 24 by 24 pixels on the example page: the rectangles are written
            // anew for the items.
            EXPECT_EQ(rs.trueBoxes[1].size(), QSize(23, 23));

            // Odd items get true and even ones false, so after 86 answers item 86 carries a false
            // and item 87 is on screen.
            for (int i = 1; i < 87; ++i)
                press(w, i % 2 ? Qt::Key_1 : Qt::Key_2);
            ASSERT_EQ(rs.currentItem, 87);
            page = shot(w, "item87");
            // The previous item grey with its answer checked; the current one unanswered.
            EXPECT_TRUE(showsBitmap(page, rs.falseBoxes[86].topLeft(), 117));
            EXPECT_TRUE(showsBitmap(page, rs.trueBoxes[86].topLeft(), 116));
            EXPECT_TRUE(showsBitmap(page, rs.trueBoxes[87].topLeft(), 214));
            EXPECT_GT(rs.trueBoxes[87].top(), 217);
            EXPECT_LT(rs.trueBoxes[87].bottom(), 390);

            // A pressed side button stays until the next redraw.
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, {650, 340});
            // Grabbed before settle(), while the pressed picture 220 is still up. After settle()
            // the normal picture 212 is back and the run has moved on to 88.
            EXPECT_TRUE(showsBitmap(w->grab().toImage(), {610, 330}, 220));
            settle(w);
            EXPECT_EQ(rs.currentItem, 88);
            EXPECT_TRUE(showsBitmap(w->grab().toImage(), {610, 330}, 212));

            for (int i = 88; i < 175; ++i) {
                w->command(1068);
                settle(w);
            }
            page = shot(w, "item175");
            // Item 175 has no next item, so the area below the band must be bare, as the area
            // above it was for item 1.
            EXPECT_TRUE(plain(page, QRect(QPoint(11, 393), QPoint(600, 573)), kLightGrey));

            press(w, Qt::Key_1);
            page = shot(w, "finish");
            EXPECT_EQ(QColor(page.pixel(16, 36)), QColor(Qt::white));
            EXPECT_EQ(QColor(page.pixel(21, 519)), kLightBlue);
            EXPECT_EQ(QColor(page.pixel(700, 300)), kLightBlue);
        },
        &opened);
    EXPECT_TRUE(opened);
}
