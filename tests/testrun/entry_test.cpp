// The test run entry and the run's keyboard filter, with the real window.
#include "kestrin_q.h"
#include "messagebox.h"
#include "modal.h"
#include "passwordhash.h"
#include "runstate.h"
#include "runwindow_support.h"
#include "testenv.h"
#include "testrunwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using tessutil::msgtest::takeMessages;

// Opens test runs through runEntry on a real window and checks what each run type does with a
// stored or a missing result. The fixture gives every test its own SQLite database with three
// people whose stored answers differ, plus a named parent window. The steps passed to runEntry act
// on the open window; afterwards the tests look at opened, the returned number, the captured
// message boxes and the database. Captured boxes are shared by the whole process, so a test has to
// take them before it can count new ones.
class Entry : public ::testing::Test {
  protected:
    void SetUp() override
    {
        db = TestDatabase::create(Engine::SQLite);
        // A fatal failure here keeps the test body from running, so the bodies may use db without
        // checking it.
        ASSERT_TRUE(db);
        // The three people cover the cases by what PASECDATA holds for them: 5 has a row with
        // question number 175 and mode 9, 6 has one with 80 and mode 0, and 7 has none.
        ASSERT_TRUE(db->exec("INSERT INTO PERSONALDATA (ID, NAME, SEX, AGE, PDDATE, EXTRA2) "
                             "VALUES (5, 'Har svar', 1, 30, '2025-05-05', 1), "
                             "(6, 'Afbrudt', 2, 40, '2025-06-06', 1), "
                             "(7, 'Uden svar', 2, 50, '2025-07-07', 1)"));
        // arg() replaces both '%1' markers with the same text of 176 characters: items 1 to 175
        // are indexed by their own number, so index 0 belongs to no item.
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                            "QUESTIONNUMBER, MODE) VALUES (5, '%1', 175, 9), "
                                            "(6, '%1', 80, 0)")
                                 .arg(QString(176, u'1'))));
        // The boxes record their owner by object name, so the checks for "mainWindow" depend on
        // this line.
        parent.setObjectName(QStringLiteral("mainWindow"));
        parent.resize(800, 600);
        // Drops boxes left by an earlier test in the same process, which would upset the counts
        // below.
        takeMessages();
    }
    std::unique_ptr<TestDatabase> db;
    QWidget parent;
    TestPersonRecord person;
    bool opened = false;
};

TEST_F(Entry, ASecondTestForAPersonWithAResultIsRefused)
{
    for (int runType : {1, 2}) {
        EXPECT_EQ(runEntry(
                      runType, 5, person, *db, &parent, [](TestRunWindow*) {}, &opened),
                  0);
        EXPECT_FALSE(opened);
        const auto boxes = takeMessages();
        // Fatal, because boxes[0] does not exist when no box was shown.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text,
                  QStringLiteral("Forkert testperson, testresultat findes allerede!"));
        EXPECT_EQ(boxes[0].owner, QStringLiteral("mainWindow"));
    }
}

TEST_F(Entry, ShowingAMissingResultReportsTwice)
{
    // Person 7 is in PERSONALDATA but has no answer row. Only the second of the two boxes has its
    // text checked.
    EXPECT_EQ(runEntry(
                  5, 7, person, *db, &parent, [](TestRunWindow*) {}, &opened),
              0);
    EXPECT_FALSE(opened);
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1].text, QStringLiteral("Forkert testperson, testresultat findes ikke!"));
}

TEST_F(Entry, AnInterruptedResultIsShownAfterAWarning)
{
    int mode = 0;
    QString name;
    // Person 6's row gets the warning, while person 5's opens without a box in the tests further
    // down.
    runEntry(
        5, 6, person, *db, &parent,
        [&](TestRunWindow* w) {
            mode = w->run().windowMode;
            name = w->run().person.NAME;
        },
        &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(mode, ModeResult);
    EXPECT_EQ(name, QStringLiteral("Afbrudt"));
    const auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(
        boxes[0].text.startsWith(QStringLiteral("Dette testresultat er afbrudt tidligere.")));
}

TEST_F(Entry, ANewRunOpensOnTheInstructionsWithFreshAnswers)
{
    person.NAME = QStringLiteral("Ny person");
    person.ID = 0;
    QImage page;
    runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            EXPECT_EQ(w->run().windowMode, ModeInstructions);
            // '9' stands for an unanswered item, so a new run starts with no answers, and its
            // three example answers are blank in the same way.
            EXPECT_EQ(w->run().answers, QByteArray(176, '9'));
            EXPECT_EQ(w->run().exampleAnswers, QByteArray("999"));
            EXPECT_TRUE(w->run().newRun);
            EXPECT_EQ(w->run().person.NAME, QStringLiteral("Ny person"));
            EXPECT_EQ(w->size(), QSize(800, 600));
            page = w->grab().toImage();
        },
        &opened);
    // If the window had not opened, page would be a null image with no pixels to read, so the test
    // stops here.
    ASSERT_TRUE(opened);
    // Opening a run and leaving it gives the caller's record no ID.
    EXPECT_EQ(person.ID, 0);
    // The title strip: outlined in black, filled in its own colour, on the beige page.
    EXPECT_EQ(QColor(page.pixel(0, 0)), QColor(Qt::black));
    // Row 19 is the strip's lower outline; the next point, in row 10, lies inside the strip.
    EXPECT_EQ(QColor(page.pixel(400, 19)), QColor(Qt::black));
    EXPECT_EQ(QColor(page.pixel(700, 10)), QColor(216, 216, 232));
    EXPECT_EQ(QColor(page.pixel(5, 300)), QColor(232, 217, 187));
    // From the first run on the main window is erased in light grey.
    EXPECT_EQ(parent.palette().color(QPalette::Window), QColor(230, 230, 230));

    runEntry(
        2, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            EXPECT_EQ(w->run().windowMode, ModePaperForm);
            EXPECT_EQ(w->run().paperCursor, 1);
        },
        &opened);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(Entry, KeysBecomeCommandsUnlessTheLoginIsOpen)
{
    std::vector<int> commands;
    bool clicked = false;
    runEntry(
        1, 0, person, *db, &parent,
        [&](TestRunWindow* w) {
            QObject::connect(w, &TestRunWindow::commandIssued,
                             [&](int id) { commands.push_back(id); });
            // A QPushButton that receives Space presses itself. Sending the keys straight to the
            // focused button shows that the filter takes Space before the button does.
            QPushButton* next = w->continueButton();
            next->show();
            next->setFocus();
            QObject::connect(next, &QPushButton::clicked, [&] { clicked = true; });
            for (Qt::Key key :
                 {Qt::Key_1, Qt::Key_2, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_3})
                QTest::keyClick(next, key);
            QTest::keyClick(next, Qt::Key_1, Qt::KeypadModifier);
            // Lets anything the keys have queued arrive while loginOpen is still false; the same
            // call after the next key does so before the flag is cleared.
            QApplication::processEvents();
            w->run().loginOpen = true;
            QTest::keyClick(next, Qt::Key_1);
            QApplication::processEvents();
            w->run().loginOpen = false;
        },
        &opened);
    ASSERT_TRUE(opened);
    // Eight key presses give six commands: 1, 2, Up, Down and Space give 217, 221, 1072, 1071 and
    // 1084, 3 gives none, keypad 1 gives 217 again, and the last 1 is held back by loginOpen.
    EXPECT_EQ(commands, (std::vector<int>{217, 221, 1072, 1071, 1084, 217}));
    EXPECT_FALSE(clicked) << "Space must not press the focused button";
}

TEST_F(Entry, EachModeIsLeftAsItsPageAllows)
{
    ASSERT_TRUE(
        db->exec(QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES ('leder', '%1')")
                     .arg(QString::fromLatin1(passwordhash::hash(QStringLiteral("kode123"))))));

    // The instructions are left only after the test leader's login; a cancelled login
    // keeps the run going.
    bool stillOpen = false;
    QRect back, next;
    EXPECT_EQ(runEntry(
                  1, 0, person, *db, &parent,
                  [&](TestRunWindow* w) {
                      // A hidden button leaves an empty rectangle, so the geometry check after the
                      // run also proves that the button was visible.
                      back = w->backButton()->isVisible() ? w->backButton()->geometry() : QRect();
                      next = w->continueButton()->geometry();
                      EXPECT_EQ(w->focusWidget(), w->continueButton());
                      {
                          // The driver must exist before the key that opens the login. The inner
                          // block ends it before a second driver for the same dialog name is made.
                          ModalDriver login(QStringLiteral("loginDialog"), loginAnswer({}));
                          QTest::keyClick(w, Qt::Key_Escape);
                          EXPECT_TRUE(login.ran());
                      }
                      // Read between the two logins, since the second one closes the window.
                      stillOpen = w->isVisible();
                      ModalDriver login(QStringLiteral("loginDialog"),
                                        loginAnswer(QStringLiteral("kode123")));
                      QTest::mouseClick(w->backButton(), Qt::LeftButton);
                      EXPECT_TRUE(login.ran());
                      EXPECT_FALSE(w->isVisible());
                  },
                  &opened),
              0);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(stillOpen);
    // The two buttons stand centred in the 800 pixel window with 20 between them: 290 is free on
    // the left, and 410 + 100 = 510 leaves 290 on the right.
    EXPECT_EQ(back, QRect(290, 537, 100, 40));
    EXPECT_EQ(next, QRect(410, 537, 100, 40));

    // The paper form is left at once with nothing stored; the result page with 1.
    const auto escapeCloses = [](TestRunWindow* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    };
    EXPECT_EQ(runEntry(2, 0, person, *db, &parent, escapeCloses, &opened), 0);
    EXPECT_EQ(runEntry(5, 5, person, *db, &parent, escapeCloses, &opened), 1);
    // Still the three people from SetUp: neither the instructions run nor the paper form added
    // one.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PERSONALDATA"), "3");
    EXPECT_TRUE(takeMessages().isEmpty());
}

// A stored result is shown only once the audit trail records it: with the database full for
// the row, the window does not open and the message names the person and the trail; then
// the result opens and its row names the person.
TEST_F(Entry, AStoredResultIsShownOnlyOnceRecorded)
{
    ASSERT_TRUE(setAuditTableFull(*db, true));
    EXPECT_EQ(runEntry(
                  5, 5, person, *db, &parent, [](TestRunWindow*) {}, &opened),
              0);
    EXPECT_FALSE(opened);
    auto boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Resultatet for testperson 5 vises ikke.")))
        << boxes[0].text.toStdString();
    // The message must carry both the table's name and the database's own reason, which holds
    // "full" on SQLite.
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("AUDITLOG")));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("full")));
    EXPECT_EQ(boxes[0].owner, QStringLiteral("mainWindow"));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM AUDITLOG"), u"0");

    // The same call is then repeated with inserts let through, so the refusal above can only come
    // from the audit table.
    ASSERT_TRUE(setAuditTableFull(*db, false));
    runEntry(
        5, 5, person, *db, &parent, [](TestRunWindow* w) { QTest::keyClick(w, Qt::Key_Escape); },
        &opened);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(takeMessages().isEmpty());
    // scalar() returns just the first column of the first row, so the action and the person are
    // joined to be checked in one call.
    EXPECT_EQ(db->scalar("SELECT ACTION || ' ' || PERSON_ID FROM AUDITLOG"), u"RESULT_OPENED 5");
}
