// The result page driven through the entry, as the earlier-tests screen opens a stored
// result, on a real database: its place and controls, every section chosen and scrolled,
// printing and editing the person, and the rule that the scores are those of entering.
#include "audit.h"
#include "datastore.h"
#include "kestrin_q.h"
#include "messagebox.h"
#include "modal.h"
#include "persondialog.h"
#include "qstrings.h"
#include "resultpage.h"
#include "resultviewer.h"
#include "runstate.h"
#include "runwindow_support.h"
#include "sections.h"
#include "testenv.h"
#include "testlibscoring.h"
#include "testrunfixture.h"
#include "testrunwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using tessutil::msgtest::takeMessages;

namespace {

// A stored answer string: true at every item number divisible by 3 or 7, else false;
// items 10 and 20 unanswered.
QString storedAnswers()
{
    // The place in the string is the item number, and place 0 belongs to no item and holds 9. For
    // the items, 1 is true, 2 is false and 9 is unanswered.
    QString a(176, u'2');
    a[0] = u'9';
    for (int i = 1; i <= 175; ++i)
        if (i % 3 == 0 || i % 7 == 0)
            a[i] = u'1';
    // Neither 10 nor 20 is divisible by 3 or 7, so this takes away two false answers and no true
    // one.
    a[10] = a[20] = u'9';
    return a;
}

} // namespace

// Gives each test a database of its own with one person, ID 21, who has one stored result, and
// opens that result through the same entry the program uses. Tests may therefore change or damage
// the stored rows without affecting one another.
class ResultPageTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        db = TestDatabase::create(Engine::SQLite);
        ASSERT_TRUE(db);
        // PASECDATA_COUNT holds the inpatient status here, not a count; the test on codes outside
        // their ranges changes it for that purpose.
        ASSERT_TRUE(db->exec("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, "
                             "PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) VALUES (21, 'Resultat "
                             "Person', 'Klinik', 1, 44, 'Leder', '2024-03-07', 'Bemærkning', 1, "
                             "1)"));
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                            "QUESTIONNUMBER, MODE) VALUES (21, '%1', 175, 9)")
                                 .arg(storedAnswers())));
        // The name matters: the test on damaged answers expects the message box to be owned by
        // this widget.
        parent.setObjectName(QStringLiteral("mainWindow"));
        takeMessages();
    }

    // Opens the stored result and runs the steps on the open window.
    int show(const std::function<void(TestRunWindow*)>& steps)
    {
        // Stays false when the entry refuses the result. The steps have not run then, and without
        // the check below their expectations would be skipped and the test would pass. The steps
        // themselves must close the window, as runEntry returns after that.
        bool opened = false;
        const int result = runEntry(5, 21, TestPersonRecord(), *db, &parent, steps, &opened);
        EXPECT_TRUE(opened);
        return result;
    }
    static ResultViewer* viewer(TestRunWindow* w)
    {
        return w->findChild<ResultViewer*>(QStringLiteral("DoViewResult"));
    }
    static void choose(TestRunWindow* w, int section)
    {
        QComboBox* list = w->sectionList();
        list->setCurrentIndex(section - 1);
        // setCurrentIndex called from code does not emit activated, which Qt keeps for a choice by
        // the user, so the signal is sent by hand. Sections count from 1 and list rows from 0.
        emit list->activated(section - 1);
        QApplication::processEvents();
    }
    static void paint(TestRunWindow* w)
    {
        // repaint draws at once, where update would wait for the event loop. Tests call this
        // before they read scroll().totalLines, so that the section has been drawn by then.
        viewer(w)->viewport()->repaint();
        QApplication::processEvents();
    }
    // The scores of the stored answers for a sex and an inpatient status.
    ScoreRecord scoresFor(int sex, int status)
    {
        // Scores the fixture's answers directly, without the page, so that a test can compare the
        // page's scores with it. Sex 1 is a man and 2 a woman; the run is needed just for the
        // scoring context.
        ScoreRecord r;
        const TestRunState run = runOn(*db);
        const QByteArray answers = storedAnswers().toLatin1();
        DoScoreTest(r, answers, sex, status, testLibraryScoringContext(run));
        return r;
    }

    // Declared before the parent widget and so destroyed after it.
    std::unique_ptr<TestDatabase> db;
    QWidget parent;
};

TEST_F(ResultPageTest, PlacedAtTheTopWithTheWorkingAreasHeight)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The lower edge of the working area. The window starts at y = 0 and not at work.y(), so its
    // height is this sum and not work.height().
    const int bottom = work.y() + work.height();
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    const int result = show([&](TestRunWindow* w) {
        EXPECT_EQ(w->run().windowMode, ModeResult);
        EXPECT_EQ(w->geometry(), QRect(screenWidth / 2 - 400, 0, 800, bottom));
        const int h = w->height();
        // The viewer ends 110 above the window's lower edge, which leaves room for the bands and
        // for the row of buttons, 130 wide and 10 apart.
        EXPECT_EQ(viewer(w)->geometry(), QRect(5, 140, 790, h - 250));
        EXPECT_EQ(w->continueButton()->geometry(), QRect(475, h - 60, 130, 40));
        EXPECT_EQ(w->backButton()->geometry(), QRect(195, h - 60, 130, 40));
        EXPECT_EQ(w->editButton()->geometry(), QRect(335, h - 60, 130, 40));
        EXPECT_EQ(w->continueButton()->text(), QStringLiteral("&Udskriv"));
        EXPECT_EQ(w->backButton()->text(), QStringLiteral("&Tilbage"));
        EXPECT_EQ(w->editButton()->text(), QStringLiteral("&Rediger information"));
        // With the focus on Udskriv, Enter opens the selection dialog straight after the page
        // appears.
        EXPECT_EQ(QApplication::focusWidget(), w->continueButton());
        QComboBox* list = w->sectionList();
        EXPECT_EQ(list->pos(), QPoint(21, 100));
        ASSERT_EQ(list->count(), 10);
        EXPECT_EQ(list->itemText(0), QStringLiteral("Score oversigt"));
        EXPECT_EQ(list->itemText(7), QStringLiteral("Bemærkelseværdige (\"kritiske\") svar"));
        EXPECT_EQ(list->itemText(8), QStringLiteral("Alle svar"));
        EXPECT_EQ(list->itemText(9), QStringLiteral("Svartider"));
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(viewer(w)->section(), 1);
        // The bands: light blue to h - 80, 5 white, beige below.
        const QImage page = w->grab().toImage();
        // Column 3 lies left of the viewer, which starts at x = 5, and of the controls, so nothing
        // covers the bands. Each edge is sampled on both sides: h - 81 is the last blue row, h -
        // 80 and h - 76 the first and last white ones, h - 75 the first beige.
        EXPECT_EQ(QColor(page.pixel(3, 120)), QColor(207, 224, 243));
        EXPECT_EQ(QColor(page.pixel(3, h - 81)), QColor(207, 224, 243));
        EXPECT_EQ(QColor(page.pixel(3, h - 80)), QColor(Qt::white));
        EXPECT_EQ(QColor(page.pixel(3, h - 76)), QColor(Qt::white));
        EXPECT_EQ(QColor(page.pixel(3, h - 75)), QColor(232, 217, 187));
        EXPECT_EQ(QColor(page.pixel(3, h - 1)), QColor(232, 217, 187));
        // The person's header writes dark text on the blue from x = 22 on each of its lines.
        for (int y : {30, 48, 66}) {
            bool ink = false;
            for (int x = 22; x < 300 && !ink; ++x)
                for (int dy = 0; dy < 15 && !ink; ++dy)
                    ink = qGray(page.pixel(x, y + dy)) < 80;
            EXPECT_TRUE(ink) << "header line at " << y;
        }
        // The scores are those of the stored answers.
        EXPECT_EQ(w->resultPage()->scores(), scoresFor(1, 1));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // A result that was shown returns 1, even when the page is left with Escape; a refused one
    // returns 0.
    EXPECT_EQ(result, 1);
}

TEST_F(ResultPageTest, EverySectionChosenAndScrolledFromItsTop)
{
    show([&](TestRunWindow* w) {
        ResultViewer* v = viewer(w);
        v->setFocus();
        for (int section = 1; section <= kSectionCount; ++section) {
            choose(w, section);
            EXPECT_EQ(v->section(), section);
            EXPECT_EQ(v->scroll().position, 0) << section;
            paint(w);
            // Read after painting, because the checks below are all derived from this figure.
            const int lines = v->scroll().totalLines;
            // Every section the report engine draws has a height; the adjustment scores
            // always report 75 lines.
            EXPECT_EQ(lines > 0, sectionAvailable(section)) << section;
            if (section == 3 && sectionAvailable(3)) {
                EXPECT_EQ(lines, 75);
            }
            // The viewer counts 30 lines to a page, so the last position is lines - 30, or 0 for a
            // section that fits. The 75 lines of section 3 give 45.
            EXPECT_EQ(v->verticalScrollBar()->maximum(), std::max(0, lines - 30)) << section;
            // End shows the last page; far past both ends by every means stays inside.
            QTest::keyClick(v, Qt::Key_End);
            EXPECT_EQ(v->scroll().position, std::max(0, lines - 30)) << section;
            for (int i = 0; i < 40; ++i)
                QTest::keyClick(v, Qt::Key_PageDown);
            EXPECT_EQ(v->scroll().position, std::max(0, lines - 30)) << section;
            // From the end, 40 single lines up: section 3 goes from 45 to 5, and a section with
            // fewer than 70 lines stops at 0.
            for (int i = 0; i < 40; ++i)
                QTest::keyClick(v, Qt::Key_Up);
            EXPECT_EQ(v->scroll().position, std::max(0, lines - 30 - 40)) << section;
            QTest::keyClick(v, Qt::Key_Home);
            EXPECT_EQ(v->scroll().position, 0) << section;
            QTest::keyClick(v, Qt::Key_Down);
            // A section of 30 lines or fewer has nowhere to scroll, so Down leaves it at 0.
            EXPECT_EQ(v->scroll().position, lines > 30 ? 1 : 0) << section;
        }
        // Choosing a section after scrolling starts it at its top.
        choose(w, 9);
        // Leaves section 9 at its end, so that a position carried over to section 4 would be
        // noticed. The scroll bar is checked as well, since it holds a value of its own.
        QTest::keyClick(v, Qt::Key_End);
        choose(w, 4);
        EXPECT_EQ(v->scroll().position, 0);
        EXPECT_EQ(v->verticalScrollBar()->value(), 0);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(takeMessages().isEmpty());
}

// Section 10 shows the stored times of the result: the plot's bars, one colour for the
// answers not changed and another for the changed; a result without times draws none.
TEST_F(ResultPageTest, SectionTenShowsTheStoredTimes)
{
    // Counts exact matches over the whole window, so pixels blended at the edge of a bar are left
    // out and the limits below are set low.
    const auto barPixels = [](const QImage& image, const QColor& colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor(image.pixel(x, y)) == colour;
        return n;
    };
    const QColor bar(60, 90, 150), changedBar(215, 120, 20);
    // Opens the result afresh at each call, so the second call sees the rows inserted in between.
    // The name is used for the picture saved when KESTRIN_SCREENSHOTS names a folder.
    const auto section10 = [&](const char* name) {
        QImage image;
        show([&](TestRunWindow* w) {
            choose(w, 10);
            EXPECT_EQ(viewer(w)->section(), 10);
            paint(w);
            EXPECT_GT(viewer(w)->scroll().totalLines, 0);
            image = w->grab().toImage();
            const QString folder = qEnvironmentVariable("KESTRIN_SCREENSHOTS");
            if (!folder.isEmpty())
                image.save(QStringLiteral("%1/%2.png").arg(folder, QLatin1String(name)));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        return image;
    };
    // Has to be taken before the rows are inserted. It also shows that nothing else in the window
    // is painted in the bar colour, which the counts further down rely on.
    const QImage none = section10("result-section10-none");
    EXPECT_EQ(barPixels(none, bar), 0);

    // Item i took 40 x i ms plus a second on every fifth; items 12 and 40 were changed.
    for (int item = 1; item <= 175; ++item) {
        // These two are unanswered in the stored string, so they get no time.
        if (item == 10 || item == 20)
            continue;
        // Item 5 gets 200 + 1000 = 1200 ms and item 12 gets 480 ms with one change.
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO RESPONSETIMES (PERSONALDATA_ID, "
                                            "TESTNUMBER, ITEM, MILLISECONDS, CHANGES) VALUES "
                                            "(21, 1, %1, %2, %3)")
                                 .arg(item)
                                 .arg(40 * item + (item % 5 == 0 ? 1000 : 0))
                                 .arg(item == 12 || item == 40 ? 1 : 0)));
    }
    const QImage shown = section10("result-section10");
    // 173 items have a time and two of them were changed, which leaves 171 bars in this colour.
    // The limit of 850 asks for about five pixels from each.
    EXPECT_GT(barPixels(shown, bar), 170 * 5);
    EXPECT_GT(barPixels(shown, changedBar), 2);
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(ResultPageTest, EnterAndUdskrivOpenTheSelectionDialog)
{
    int opened = 0;
    show([&](TestRunWindow* w) {
        {
            // The dialog runs modally inside the key press, so its driver must be in place first.
            // The block ends the driver's life before the next one for the same dialog is made.
            ModalDriver selection(
                QStringLiteral("reportSelectionDialog"),
                [&](QWidget* d) {
                    ++opened;
                    EXPECT_EQ(d->parentWidget(), w);
                },
                ModalDriver::DriverCloses);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        {
            // From the viewer too: Enter is the page's OK.
            viewer(w)->setFocus();
            ModalDriver selection(
                QStringLiteral("reportSelectionDialog"), [&](QWidget*) { ++opened; },
                ModalDriver::DriverCloses);
            QTest::keyClick(viewer(w), Qt::Key_Return);
        }
        {
            ModalDriver selection(
                QStringLiteral("reportSelectionDialog"), [&](QWidget*) { ++opened; },
                ModalDriver::DriverCloses);
            // The third way in. Together with Enter on the focused button and Enter in the viewer
            // it makes the three openings counted at the end.
            QTest::mouseClick(w->continueButton(), Qt::LeftButton);
        }
        QTest::mouseClick(w->backButton(), Qt::LeftButton);
    });
    EXPECT_EQ(opened, 3);
}

TEST_F(ResultPageTest, EditingThePersonChangesTheHeaderButNotTheScores)
{
    const ScoreRecord asMan = scoresFor(1, 1);
    const ScoreRecord asWomanInpatient = scoresFor(2, 2);
    // If both sets were equal, the check that editing leaves the scores alone could not fail, so
    // the test stops here.
    ASSERT_NE(asMan, asWomanInpatient) << "the fixture must score differently by sex";
    QImage before, after;
    show([&](TestRunWindow* w) {
        // The top 100 rows hold the person's header and end where the section list begins, so a
        // difference between the two pictures comes from the header.
        before = w->grab(QRect(0, 0, 800, 100)).toImage();
        // Must exist before the click on Rediger, because the click returns only once the dialog
        // has closed.
        ModalDriver edit(QStringLiteral("personDialog"), [&](QWidget* d) {
            auto* sex = d->findChild<QLineEdit*>(QStringLiteral("id1000"));
            sex->setFocus();
            sex->selectAll();
            // The field takes a letter, and k is stored as sex 2.
            QTest::keyClicks(sex, QStringLiteral("k"));
            auto* list = d->findChild<QComboBox*>(QStringLiteral("id1036"));
            // The second entry of the list is inpatient status 2, since the rows count from 0 and
            // the codes here from 1.
            list->setCurrentIndex(1);
            QTest::keyClick(sex, Qt::Key_Return);
        });
        QTest::mouseClick(w->editButton(), Qt::LeftButton);
        EXPECT_TRUE(edit.ran());
        EXPECT_FALSE(QApplication::activeModalWidget() &&
                     QApplication::activeModalWidget()->objectName() == u"personDialog");
        // The run's own copy of the person is updated at once, while the scores of the open page
        // stay those of sex 1 and status 1.
        EXPECT_EQ(w->run().person.SEX, 2);
        EXPECT_EQ(w->run().person.inpatientStatus, 2);
        after = w->grab(QRect(0, 0, 800, 100)).toImage();
        EXPECT_EQ(w->resultPage()->scores(), asMan) << "scored once, on entering";
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_NE(before, after) << "the header shows the new sex";
    EXPECT_EQ(db->scalar("SELECT SEX FROM PERSONALDATA WHERE ID = 21"), QStringLiteral("2"));
    // Opened again, the result is scored with the new particulars.
    show([&](TestRunWindow* w) {
        EXPECT_EQ(w->resultPage()->scores(), asWomanInpatient);
        QTest::keyClick(w, Qt::Key_Escape);
    });
}

TEST_F(ResultPageTest, AWindowMadeSmallerAndLargerLaysItselfOut)
{
    show([&](TestRunWindow* w) {
        // One size smaller and one larger than the usual 800 wide, then a third to come back down.
        // At 640 x 420 the viewer is 630 x 170 and the buttons start at 115, 255 and 395.
        for (QSize size : {QSize(640, 420), QSize(1000, 900), QSize(800, 600)}) {
            w->setFixedSize(size);
            QApplication::processEvents();
            const int width = size.width(), h = size.height();
            EXPECT_EQ(viewer(w)->geometry(), QRect(5, 140, width - 10, h - 250));
            EXPECT_EQ(w->continueButton()->geometry(), QRect(width / 2 + 75, h - 60, 130, 40));
            EXPECT_EQ(w->backButton()->geometry(), QRect(width / 2 - 205, h - 60, 130, 40));
            EXPECT_EQ(w->editButton()->geometry(), QRect(width / 2 - 65, h - 60, 130, 40));
            ResultViewer* v = viewer(w);
            choose(w, 9);
            paint(w);
            QTest::keyClick(v, Qt::Key_End);
            // A page stays 30 lines whatever the height of the viewer, so the last position is the
            // same at all three sizes.
            EXPECT_EQ(v->scroll().position, std::max(0, v->scroll().totalLines - 30));
        }
        QTest::keyClick(w, Qt::Key_Escape);
    });
}

// Both kinds of new run end on the result page, which scores the answers just stored.
TEST_F(ResultPageTest, NewRunsOnScreenAndFromPaperEndOnTheResultPage)
{
    // Leaving the finish page of a run on screen asks for a login, which pressAnsweringLogin
    // answers with this code. The run from paper gets by without it.
    addTestLeader(*db, QStringLiteral("kode123"));
    TestPersonRecord person;
    person.NAME = QStringLiteral("Ny Person");
    person.SZID = QStringLiteral("Klinik");
    person.SEX = 2;
    person.AGE = 30;
    person.inpatientStatus = 3;
    person.testDay = 1, person.testMonth = 2, person.testYear = 2025;
    bool opened = false;
    for (int runType : {1, 2}) {
        // Declared outside the steps because the window and its page are gone when the comparison
        // is made.
        ScoreRecord shown;
        int lines = 0, id = 0;
        const int result = runEntry(
            runType, 0, person, *db, &parent,
            [&](TestRunWindow* w) {
                TestRunState& rs = w->run();
                if (runType == 1) {
                    toFirstItem(w);
                    // Stops as soon as the window leaves the items, so no surplus key reaches the
                    // finish page. A run that ended too early or too late is caught by the mode
                    // check that follows.
                    for (int i = 1; i <= 175 && rs.windowMode == ModeItems; ++i)
                        press(w, i % 3 == 0 ? Qt::Key_1 : Qt::Key_2);
                    // A failed ASSERT in here leaves the steps but not the test. The lines and the
                    // id then keep their 0, so the checks after runEntry fail too.
                    ASSERT_EQ(rs.windowMode, ModeFinish);
                    ASSERT_TRUE(pressAnsweringLogin(w, Qt::Key_Return, QStringLiteral("kode123")));
                } else {
                    // The entry from paper takes the same 175 answers and is closed with Return,
                    // which leads straight to the result page.
                    for (int i = 1; i <= 175; ++i)
                        press(w, i % 3 == 0 ? Qt::Key_1 : Qt::Key_2);
                    press(w, Qt::Key_Return);
                }
                ASSERT_EQ(rs.windowMode, ModeResult);
                ASSERT_TRUE(w->resultPage());
                paint(w);
                shown = w->resultPage()->scores();
                // The person was passed in without an ID, so this is the one given on storing, and
                // it is needed to find the answers below.
                id = rs.person.ID;
                lines = viewer(w)->scroll().totalLines;
                EXPECT_EQ(viewer(w)->section(), 1);
                EXPECT_EQ(w->continueButton()->text(), QStringLiteral("&Udskriv"));
                QTest::keyClick(w, Qt::Key_Escape);
            },
            &opened);
        EXPECT_TRUE(opened);
        EXPECT_EQ(result, 1) << runType;
        EXPECT_GT(lines, 30) << runType;
        // The stored answers, scored here for the person's sex and inpatient status.
        const QByteArray stored =
            db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA WHERE PERSONALDATA_ID = %1")
                           .arg(id))
                .toLatin1();
        // One character for each of the 175 items and the one at place 0. Checked before scoring,
        // which takes the string as it comes.
        ASSERT_EQ(stored.size(), 176) << runType;
        ScoreRecord expected;
        const TestRunState run = runOn(*db);
        // Sex 2 and status 3, as filled in for the person above. Scoring the stored string rather
        // than the keys pressed also checks that what was saved is what the page shows.
        DoScoreTest(expected, stored, 2, 3, testLibraryScoringContext(run));
        EXPECT_EQ(shown, expected) << runType;
        // Clears the messages of this run so that the next one starts with none.
        takeMessages();
    }
}

// A stored answer string not in the stored form never reaches the scoring: the result is
// not shown, and the message names the person.
TEST_F(ResultPageTest, ADamagedAnswerStringIsRefusedNamingThePerson)
{
    const struct {
        const char* name;
        // An SQL literal with its own quotes, so that NULL can stand bare in the statement. The
        // cases cover a wrong length, from empty to one character too many, and a wrong character
        // at item 100 and at item 1.
        QString value;
    } damaged[] = {
        {"four characters", QStringLiteral("'9121'")},
        {"empty", QStringLiteral("''")},
        {"NULL", QStringLiteral("NULL")},
        {"175 characters", u'\'' + QString(175, u'2') + u'\''},
        {"177 characters", u'\'' + storedAnswers() + QStringLiteral("2'")},
        {"an answer x", u'\'' + storedAnswers().replace(100, 1, u'x') + u'\''},
        {"a blank as the first answer", u'\'' + storedAnswers().replace(1, 1, u' ') + u'\''},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        // Replaces the whole string each time, so the damage of one case does not add to that of
        // the next.
        ASSERT_TRUE(
            db->exec(QStringLiteral("UPDATE PASECDATA SET ANSWERS = %1 WHERE PERSONALDATA_ID = 21")
                         .arg(d.value)));
        bool opened = false;
        // No steps are needed, since the window must not open. The entry answers 0 and leaves
        // opened false.
        EXPECT_EQ(runEntry(
                      5, 21, TestPersonRecord(), *db, &parent, [](TestRunWindow*) {}, &opened),
                  0);
        EXPECT_FALSE(opened);
        const auto boxes = takeMessages();
        // An ASSERT, because the lines below read the first box and there may be none.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text,
                  QStringLiteral("De gemte svar for testperson 21 er beskadigede og kan ikke "
                                 "scores: de skal være 176 tegn med svarene 1, 2 eller 9 på item "
                                 "1 til 175. Resultatet vises ikke."));
        EXPECT_EQ(boxes[0].owner, QStringLiteral("mainWindow"));
    }
}

// A stored sex or inpatient status outside its codes is scored as the scoring treats it,
// and the header says so in red beside the section list.
TEST_F(ResultPageTest, CodesOutsideTheirRangesAreWarnedOfInTheHeaderAndScoredAsBefore)
{
    const struct {
        int sex, status;
        QStringList warnings;
        // The valid codes whose scores the page must match: sex 7 scores like 2 and status 99 like
        // 1. A 0 in either field draws no warning; a sex of 0 scores like 2, and a status of 0 is
        // compared with itself.
        int sameSex, sameStatus; // valid codes that score alike
    } cases[] = {
        {1, 1, {}, 1, 1},
        {0, 0, {}, 2, 0},
        {7, 1, {QStringLiteral("Advarsel: ugyldigt køn 7 gemt, scoret som kvinde.")}, 2, 1},
        {1,
         99,
         {QStringLiteral("Advarsel: ugyldig indlæggelse 99 gemt, scoret som ambulant.")},
         1,
         1},
        {-2,
         4,
         {QStringLiteral("Advarsel: ugyldigt køn -2 gemt, scoret som kvinde."),
          QStringLiteral("Advarsel: ugyldig indlæggelse 4 gemt, scoret som ambulant.")},
         2,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sex << " " << c.status);
        ASSERT_TRUE(db->exec(QStringLiteral("UPDATE PERSONALDATA SET SEX = %1, PASECDATA_COUNT = "
                                            "%2 WHERE ID = 21")
                                 .arg(c.sex)
                                 .arg(c.status)));
        const ScoreRecord expected = scoresFor(c.sameSex, c.sameStatus);
        show([&](TestRunWindow* w) {
            EXPECT_EQ(resultPageWarnings(w->run().person), c.warnings);
            EXPECT_EQ(w->resultPage()->scores(), expected);
            // Red text right of the list, above the viewer, one line per warning.
            const QImage strip = w->grab(QRect(330, 100, 470, 40)).toImage();
            int redRows = 0;
            for (int y = 0; y < strip.height(); ++y) {
                bool red = false;
                for (int x = 0; x < strip.width() && !red; ++x) {
                    const QColor p(strip.pixel(x, y));
                    red = p.red() > 120 && p.green() < 80 && p.blue() < 80;
                }
                // Adds 1 for a row with at least one red pixel, however many it has.
                redRows += red;
            }
            EXPECT_EQ(redRows > 0, !c.warnings.isEmpty());
            // A single line of this text colours no more than 16 rows, so a higher count means
            // that two lines stand one below the other.
            EXPECT_EQ(redRows > 16, c.warnings.size() > 1) << redRows;
            if (c.warnings.size() > 1 && qEnvironmentVariableIsSet("KESTRIN_SCREENSHOTS"))
                w->grab().save(qEnvironmentVariable("KESTRIN_SCREENSHOTS") +
                               QStringLiteral("/result-page-warnings.png"));
            QTest::keyClick(w, Qt::Key_Escape);
        });
    }
}

// A name and remarks that begin with U+FEFF (a byte-order mark) keep it on the screen, in
// the person dialog's fields, and through the dialog's update back into the database.
TEST_F(ResultPageTest, AByteOrderMarkInTheStoredTextsSurvivesTheScreens)
{
    const QString name = QStringLiteral("\uFEFFResultat Person");
    // Nothing but the mark, so a conversion that drops it would leave the remarks empty.
    const QString other = QStringLiteral("\uFEFF");
    // Passing both texts to one arg call puts them in together, so a percent sign in the first
    // could not be taken for a place marker.
    ASSERT_TRUE(db->exec(QStringLiteral("UPDATE PERSONALDATA SET NAME = '%1', OTHER = '%2' WHERE "
                                        "ID = 21")
                             .arg(name, other)));
    show([&](TestRunWindow* w) {
        EXPECT_EQ(w->run().person.NAME, name);
        EXPECT_EQ(w->run().person.OTHER, other);
        ModalDriver edit(QStringLiteral("personDialog"), [&](QWidget* d) {
            auto* nameField = d->findChild<QLineEdit*>(QStringLiteral("id1043"));
            auto* otherField = d->findChild<QLineEdit*>(QStringLiteral("id1003"));
            ASSERT_TRUE(nameField && otherField);
            EXPECT_EQ(nameField->text(), name);
            EXPECT_EQ(otherField->text(), other);
            // Accepts the dialog without a change, which still writes the fields back. That makes
            // this a test of the whole way from the database to the screen and back.
            QTest::keyClick(nameField, Qt::Key_Return);
        });
        QTest::mouseClick(w->editButton(), Qt::LeftButton);
        EXPECT_TRUE(edit.ran());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Compares bytes and not text, because the mark is invisible and reading it back as a string
    // could drop it again. In UTF-8 it is EFBBBF, which is all that OTHER should hold.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT hex(NAME) || ' ' || hex(OTHER) FROM PERSONALDATA "
                                        "WHERE ID = 21")),
              QString::fromLatin1(name.toUtf8().toHex().toUpper() + ' ' +
                                  other.toUtf8().toHex().toUpper()));
}

// What the page does reaches the audit trail for its person: opened, the particulars
// edited (the fields named), the report printed (the sections and the file). A print whose
// row cannot be written (the database full) is refused with a message that says so, and
// nothing is printed; the same print goes through once the row can be written.
TEST_F(ResultPageTest, ThePageRecordsItsActionsAndRefusesAPrintItCannotRecord)
{
    setLoggedInLeader(QStringLiteral("lis"));
    // Blocks the rows of this one action, so the opening and the edit are still recorded. It has
    // to be set before the window opens.
    ASSERT_TRUE(setAuditTableFull(*db, true, QStringLiteral("REPORT_PRINTED")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rapport-21.pdf"));
    QStringList boxes;
    // Ticks every section in the selection dialog and prints to the PDF file.
    auto printAll = [&](TestRunWindow* w) {
        // Two drivers are nested here: the print dialog opens from inside the click on OK, while
        // the selection dialog is still up, so its driver is made just before that click.
        ModalDriver selection(QStringLiteral("reportSelectionDialog"), [&](QWidget* d) {
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("id1050")), Qt::LeftButton);
            ModalDriver printDialog(QStringLiteral("printDialog"),
                                    [&](QWidget* p) { choosePrinter(p, "(PDF)", pdf); });
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
            EXPECT_TRUE(printDialog.ran());
            // Collected before the dialog closes and kept in boxes, so the caller can tell a
            // refused print from one that went through.
            for (const auto& box : takeMessages())
                boxes << box.text;
            // OK leaves the selection dialog open, so it is closed through Afbryd, whether or not
            // anything was printed.
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("id2")), Qt::LeftButton);
        });
        QTest::mouseClick(w->continueButton(), Qt::LeftButton);
        EXPECT_TRUE(selection.ran());
    };
    show([&](TestRunWindow* w) {
        ModalDriver edit(QStringLiteral("personDialog"), [&](QWidget* d) {
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("id1043"));
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Rettet Navn"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(w->editButton(), Qt::LeftButton);
        // Stops a silent pass: without the edit there would be no PERSON_EDITED row to look for at
        // the end.
        EXPECT_TRUE(edit.ran());

        printAll(w);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith(qStr(StrPrintNotRecorded) + u'\n'))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("AUDITLOG")));
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("full"))) << boxes[0].toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << "nothing printed";

        // Lets the rows through again with the window still open, so the second attempt is the
        // same print from the same page.
        ASSERT_TRUE(setAuditTableFull(*db, false));
        boxes.clear();
        printAll(w);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(QFile::exists(pdf));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QStringList rows;
    db::readAudit(db->env(), db->dbc(), {}, [&](const db::AuditRow& row) {
        rows << QString::fromUtf8(row.action + '|' + QByteArray::number(row.personId) + '|' +
                                  row.leader + '|' + row.detail);
    });
    // The refused print left no row, so REPORT_PRINTED stands here once. The edit names the field
    // that changed and not its old or new text, and the print names its sections and the file.
    EXPECT_EQ(rows,
              (QStringList{
                  QStringLiteral("RESULT_OPENED|21|lis|"),
                  QStringLiteral("PERSON_EDITED|21|lis|navn"),
                  QStringLiteral("REPORT_PRINTED|21|lis|afsnit 1, 2, 3, 4, 5, 6, 7, 8, 9, 10; "
                                 "fil %1")
                      .arg(pdf),
              }));
    // The leader is held outside the fixture, so it is reset here to keep it out of the tests that
    // follow.
    setLoggedInLeader({});
}
