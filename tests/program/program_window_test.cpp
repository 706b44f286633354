// The real main window driven as a user drives it: start screen, registration, the
// register of test persons.
#include "appstate.h"
#include "earliertestsscreen.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "odbc.h"
#include "personlist.h"
#include "programfixture.h"
#include "pstrings.h"
#include "registration.h"
#include "registrationscreen.h"
#include "settings.h"
#include "systembeep.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <vector>

using tessutil::msgtest::setNextAnswer;
using tessutil::msgtest::takeMessages;

namespace {

// Controls are found by object name, "id" plus the number, so button(91) looks for "id91". The
// lookup runs anew at each call because the numbers are shared by the screens: 91 is "&Ny test" at
// the start, "&Fortsæt >>" in the registration and "&Vis resultat" in the register. Look a button
// up again after a change of screen instead of keeping the pointer.
QPushButton* button(int id)
{
    return controlAs<QPushButton>(QStringLiteral("id%1").arg(id));
}
// Fields use the numbers 0 to 7 of the same naming scheme. Number 4 is a combo box and has to be
// fetched as one. Once the registration is left the result is null, which several tests use as
// their proof that the screen is gone.
QLineEdit* field(int id)
{
    return controlAs<QLineEdit>(QStringLiteral("id%1").arg(id));
}
// Null while the register is not open. The helpers below use the result unchecked, so they may be
// called only after a test has asserted that the list is there.
QTreeView* list()
{
    return controlAs<QTreeView>(QStringLiteral("id1000"));
}

// A failed ASSERT in a void helper leaves only the helper. If the widget is missing, the failure
// is recorded and the calling test goes on with its next line.
void click(QWidget* w)
{
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton);
}

// Reading consumes the boxes: a second call straight after the first gives an empty list. A test
// that also needs the caption, style or answer of a box has to call takeMessages() itself instead
// of this helper.
QStringList messageTexts()
{
    QStringList out;
    for (const auto& m : takeMessages())
        out << m.text;
    return out;
}

// The texts of one list column, top to bottom.
QStringList column(int c)
{
    // The texts come from the model and not from the view, so rows scrolled out of sight are
    // included. The model reads the register page by page, however, so only the rows read so far
    // are returned.
    QStringList out;
    QAbstractItemModel* m = list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

// Gives -1 both when nothing is selected and when more than one row is, so a comparison with a row
// number also proves that the selection is a single row.
int selectedRow()
{
    const QModelIndexList rows = list()->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// Mouse events of a header belong to its viewport, so the click is sent there. The 10 pixels move
// the point into the section, away from the border where a press would start a column resize. With
// the register's widths of 220, 100, 100 and 80, section 4 starts at 500 in an unscrolled list and
// is clicked at 510.
void clickHeader(int section)
{
    QHeaderView* h = list()->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(section) + 10, h->height() / 2));
}

// The rectangle is in viewport coordinates, so the row has to be in view. For a row far down the
// list, call scrollTo() first, as RemovingTheLastPersonOfAPageFarDown does.
void clickRow(int row)
{
    QTreeView* view = list();
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// Fills the registration with entries that pass.
void fillRegistration()
{
    // setText() sends no key presses, so the key filters and the moves by Enter play no part here.
    // The combo box 4 is left alone and keeps its first entry. The date is a leap day, 29 February
    // 2012, written as day, month and year without separators.
    field(0)->setText(QStringLiteral("P17"));
    field(1)->setText(QStringLiteral("42"));
    field(2)->setText(QStringLiteral("K"));
    field(3)->setText(QStringLiteral("Klinik Syd"));
    field(5)->setText(QStringLiteral("Lis"));
    field(6)->setText(QStringLiteral("henvist"));
    field(7)->setText(QStringLiteral("29022012"));
}

} // namespace

// Adds no set-up of its own: the tests start the program themselves, which lets them first put a
// login driver or a damaged database in place, or start it several times.
class ProgramStart : public ProgramFixture {};

TEST_F(ProgramStart, ShowsTheMainWindowWithThreeButtons)
{
    MainWindow* w = startProgram();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), u"mainWindow");
    EXPECT_EQ(w->windowTitle(), u"KESTRIN");
    EXPECT_EQ(w->property("windowClass").toString(), u"APPLIKATION");
    EXPECT_EQ(w->size(), QSize(800, 600));
    // Equal minimum and maximum sizes leave the user no way to resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(currentScreen(), ScreenId::Start);
    EXPECT_TRUE(app().connection.dbc != SQL_NULL_HDBC);

    struct Expected {
        int id;
        const char* caption;
        QRect geometry;
    };
    // Each row holds the number, the caption and the place as x, y, width and height. The numbers
    // do not follow the order on the screen: 90 is the lowest button.
    const Expected buttons[] = {{91, "&Ny test", QRect(48, 280, 110, 40)},
                                {92, "&Tidligere test", QRect(48, 330, 110, 40)},
                                {90, "&Afslut", QRect(48, 430, 110, 40)}};
    for (const Expected& e : buttons) {
        QPushButton* b = button(e.id);
        ASSERT_TRUE(b) << e.id;
        EXPECT_TRUE(b->isVisible()) << e.id;
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(b->geometry(), e.geometry) << e.id;
    }
    // Buttons 93 and 94 exist already on the start screen but stay hidden; they are shown in the
    // register as "&Fjern " and "&Sikkerhedskopi".
    EXPECT_FALSE(button(93)->isVisible());
    EXPECT_FALSE(button(94)->isVisible());
    EXPECT_TRUE(button(91)->isDefault());

    // The picture fills the window from (0, 0); the notice is black text between x 210 and
    // 560 from y 440.
    const QImage shot = w->grab().toImage();
    const QImage picture(QStringLiteral(":/KESTRIN/bitmap227.png"));
    ASSERT_EQ(picture.size(), QSize(799, 598));
    EXPECT_EQ(shot.pixelColor(700, 30), picture.pixelColor(700, 30));
    // The start values lie beyond the scanned area on the opposite side, so the first text pixel
    // replaces them. If no text is found, darkLeft stays 800 and darkTop 600, and the upper limits
    // of 214 and 446 below fail.
    int darkLeft = 800, darkRight = -1, darkTop = 600;
    // The scan begins 40 pixels left of the expected text and 4 above it, so a notice drawn too
    // far left or too high is noticed. A pixel counts as text only if it is dark in the window
    // (grey below 60) and light in the bare picture (above 120); dark parts of the picture itself
    // are thereby left out.
    for (int y = 436; y < 560; ++y)
        for (int x = 170; x < 800; ++x)
            if (qGray(shot.pixel(x, y)) < 60 && qGray(picture.pixel(x, y)) > 120) {
                darkLeft = std::min(darkLeft, x);
                darkRight = std::max(darkRight, x);
                darkTop = std::min(darkTop, y);
            }
    // The few pixels of slack are for the blank space a font leaves to the left of and above its
    // first letter.
    EXPECT_GE(darkLeft, 210);
    EXPECT_LE(darkLeft, 214);
    EXPECT_GE(darkTop, 440);
    EXPECT_LE(darkTop, 446);
    EXPECT_GT(darkRight, 400);
    saveScreenshot(w, QStringLiteral("start-screen.png"));
}

TEST_F(ProgramStart, EnterAltNAndNyTestOpenTheRegistration)
{
    // Each way leaves the start screen, so each needs a program start of its own and an
    // endProgram() at the end of the pass.
    for (int way = 0; way < 3; ++way) {
        MainWindow* w = startProgram();
        ASSERT_TRUE(w);
        if (way == 0) {
            // The focus must be on the window itself. If a button had it, Return could act on that
            // button and would say nothing about the window's default.
            ASSERT_EQ(QApplication::focusWidget(), w);
            pressKey(Qt::Key_Return);
        } else if (way == 1) {
            pressKey(Qt::Key_N, Qt::AltModifier);
        } else {
            click(button(91));
        }
        EXPECT_EQ(currentScreen(), ScreenId::Registration) << way;
        ASSERT_TRUE(field(0)) << way;
        EXPECT_EQ(QApplication::focusWidget(), field(0)) << way;
        // Buttons 90 and 91 are used again by the registration with other captions, while 92 has
        // no place there and must be hidden.
        EXPECT_FALSE(button(92)->isVisible());
        endProgram();
    }
}

TEST_F(ProgramStart, EscAltAAndAfslutEndTheProgram)
{
    // Here the passes have no endProgram(), since ending the program is what each way is expected
    // to do.
    for (int way = 0; way < 3; ++way) {
        MainWindow* w = startProgram();
        ASSERT_TRUE(w);
        if (way == 0)
            pressKey(Qt::Key_Escape);
        else if (way == 1)
            pressKey(Qt::Key_A, Qt::AltModifier);
        else
            click(button(90));
        EXPECT_EQ(app().mainWindow, nullptr) << way;
        EXPECT_TRUE(app().connection.dbc == SQL_NULL_HDBC) << "disconnected " << way;
        EXPECT_TRUE(app().connection.env == SQL_NULL_HENV) << way;
        // Objects given to deleteLater() are deleted only when their event is delivered, and a
        // plain test function runs no event loop. Sending these events by hand clears the old
        // window away before the next pass starts a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ProgramStart, AltTAndTidligereTestOpenTheRegisterAndAlt1DoesNothing)
{
    MainWindow* w = startProgram();
    ASSERT_TRUE(w);
    pressKey(Qt::Key_1, Qt::AltModifier);
    pressKey(Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(currentScreen(), ScreenId::Start);
    pressKey(Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(currentScreen(), ScreenId::EarlierTests);
    ASSERT_TRUE(list());
    pressKey(Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(currentScreen(), ScreenId::EarlierTests);
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(currentScreen(), ScreenId::Start);
    // The list is gone and not merely hidden, as the lookup by name no longer finds it.
    EXPECT_FALSE(list());
    click(button(92));
    EXPECT_EQ(currentScreen(), ScreenId::EarlierTests);
    // The same number 90 that ends the program on the start screen only goes back one screen here.
    click(button(90));
    EXPECT_EQ(currentScreen(), ScreenId::Start);
    EXPECT_TRUE(button(91)->isVisible());
    EXPECT_FALSE(button(93)->isVisible());
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(ProgramStart, WrongLoginThenCancelEndsWithoutAWindow)
{
    // The driver has to exist before createMainWindow() is called, because the login dialog is
    // open, and has to be answered, inside that call.
    ModalDriver login(QStringLiteral("loginDialog"), [](QWidget* dialog) {
        click(dialog->findChild<QPushButton*>(QStringLiteral("id2")));
    });
    EXPECT_EQ(createMainWindow(), nullptr);
    EXPECT_TRUE(login.ran());
    EXPECT_EQ(app().mainWindow, nullptr);
    // A cancelled login must leave no open connection behind, even though no window was ever made
    // that could close it later.
    EXPECT_TRUE(app().connection.dbc == SQL_NULL_HDBC);
    EXPECT_TRUE(takeMessages().isEmpty()) << "the program ends silently";
}

TEST_F(ProgramStart, FailedConnectionShowsTheDriverTextThenMessage89)
{
    // The damaged database has to be a file that is present: 4096 bytes of 'x' have no valid
    // header. Removing the file alone would not do, as SQLite by default creates a missing file
    // when it opens it.
    ASSERT_TRUE(QFile::remove(QStringLiteral("KESTRIN.mdb")));
    QFile garbage(QStringLiteral("KESTRIN.mdb"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes out before the program opens the file.
    garbage.close();
    EXPECT_EQ(createMainWindow(), nullptr);
    const auto messages = takeMessages();
    // The order matters: first the driver's own text, then the program's message. The wording of
    // the driver is not fixed, so it is only required not to be empty.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_FALSE(messages[0].text.isEmpty()) << "the driver's text";
    EXPECT_EQ(messages[1].text, pStr(89));
    EXPECT_EQ(messages[1].caption, u"KESTRIN");
    EXPECT_EQ(app().mainWindow, nullptr);
}

// ---------------------------------------------------------------------------------------

class NewTest : public ProgramFixture {
  protected:
    // As a member it is constructed before SetUp() runs, so the date is already fixed when the
    // registration opens and fills in "07032030".
    const FixedToday today{QDate(2030, 3, 7)};
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // A skip or a fatal failure in the base SetUp() only leaves that function. Without this
        // check the program would be started on a fixture that is not complete.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The remembered entries are kept outside the database and can outlive a program run. They
        // are cleared so that a test sees only what it has stored itself.
        tessutil::openRegistryKey(rememberedEntriesKey(), false)->clear();
        window = startProgram();
        ASSERT_TRUE(window);
        click(button(91));
        ASSERT_EQ(currentScreen(), ScreenId::Registration);
        // Drops the messages of the start, so that a test counts only the ones it causes.
        takeMessages();
    }
    // Opens the key anew for each question, so the stored state is read and not the contents of
    // the screen. A name that was never stored gives an empty string, the same as a stored empty
    // value.
    QString remembered(const char* name)
    {
        return tessutil::openRegistryKey(rememberedEntriesKey(), false)
            ->value(QString::fromLatin1(name))
            .toString();
    }
    MainWindow* window = nullptr;
};

TEST_F(NewTest, EightFieldsWithTheirPlacesAndLimits)
{
    struct Expected {
        int id;
        QRect geometry;
        int maxLength;
    };
    // The rows are 30 pixels apart, y being 130 + 30 * id: field 5 lies at 280 and field 7 at 340.
    // The gap at 250 belongs to the combo box with number 4, checked separately below.
    const Expected fields[] = {
        {0, QRect(240, 130, 400, 25), 49}, {1, QRect(240, 160, 25, 25), 2},
        {2, QRect(240, 190, 20, 25), 1},   {3, QRect(240, 220, 400, 25), 49},
        {5, QRect(240, 280, 400, 25), 49}, {6, QRect(240, 310, 400, 25), 49},
        {7, QRect(240, 340, 70, 25), 10},
    };
    for (const Expected& e : fields) {
        QLineEdit* f = field(e.id);
        ASSERT_TRUE(f) << e.id;
        EXPECT_EQ(f->geometry(), e.geometry) << e.id;
        EXPECT_EQ(f->maxLength(), e.maxLength) << e.id;
        EXPECT_TRUE(f->isVisible());
        // Demands an empty field for each number except 7, and a filled one for 7, the date.
        EXPECT_EQ(f->text().isEmpty(), e.id != 7) << e.id;
    }
    EXPECT_EQ(field(7)->text(), u"07032030") << "today";
    auto* combo = controlAs<QComboBox>(QStringLiteral("id4"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->geometry().topLeft(), QPoint(240, 250));
    EXPECT_EQ(combo->width(), 400);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), pStr(301));
    EXPECT_EQ(combo->itemText(2), pStr(303));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(button(90)->geometry(), QRect(290, 505, 100, 40));
    EXPECT_EQ(button(90)->text(), u"&Afbryd");
    EXPECT_EQ(button(91)->geometry(), QRect(410, 505, 100, 40));
    EXPECT_EQ(button(91)->text(), u"&Fortsæt >>");
    // The beep is off while the registration is open. The tests that leave it, by cancelling or
    // with a result, check that it is on again.
    EXPECT_FALSE(systemBeep());

    // Each field takes at most its limit of characters.
    typeText(QString(60, u'n'));
    // Typing begins in the name field because it has the focus when the screen opens; 11 of the 60
    // letters are dropped.
    EXPECT_EQ(field(0)->text().size(), 49);

    // The drop-down list sets the inpatient status.
    combo->setFocus();
    pressKey(Qt::Key_Down);
    // The stored status is the list index plus one: Down goes from index 0 to 1, which is stored
    // as 2. An untouched list gives 1, as PaperRunWithAResultContinuesOnTheRegister shows.
    EXPECT_EQ(app().currentPerson.inpatientStatus, 2);

    const QImage shot = window->grab().toImage();
    // Three points at x 5, left of the fields and buttons, one for each coloured band of the
    // background. The register has the same three colours.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(207, 224, 243));
    EXPECT_EQ(shot.pixelColor(5, 477), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(5, 520), QColor(232, 217, 187));
    fillRegistration();
    saveScreenshot(window, QStringLiteral("registration-screen.png"));
}

TEST_F(NewTest, EachValidationMessageFocusesItsField)
{
    struct Step {
        int field;        // the field filled before the next press of "Fortsæt"
        const char* text; // what is typed there
        int message;      // the message that follows, 0: the scoring form opens
        int focus;        // the field that has the focus after the message
    };
    // The date is filled in with today when the screen opens. It has to be emptied here, or the
    // message for a missing date (98) would not come up.
    field(7)->clear();
    // The steps build on each other: each entry that passes moves the complaint on to the next
    // field. With "P17" typed the name is accepted and the age is asked for (46); "1" is refused
    // with the same message; "42" passes and the sex is next (45). Field 6 is never complained
    // about. For the date, seven digits and 29 February 2013 give 99, while 29 February 2012
    // exists and passes.
    const Step steps[] = {
        {-1, "", 44, 0},        {0, "P17", 46, 1},     {1, "1", 46, 1},   {1, "42", 45, 2},
        {2, "m", 43, 3},        {3, "Klinik", 49, 5},  {5, "Lis", 98, 7}, {7, "3122013", 99, 7},
        {7, "29022013", 99, 7}, {7, "29022012", 0, 7},
    };
    for (const Step& s : steps) {
        if (s.field >= 0) {
            // Selecting the old text makes the typed text replace it. Otherwise "42" typed after
            // the refused "1" would become "14" in the field of two characters.
            field(s.field)->setFocus();
            field(s.field)->selectAll();
            typeText(QString::fromLatin1(s.text));
        }
        // The driver is set up in each step, also where no form is expected. A form that opens too
        // early is then cancelled and reported through ran() instead of holding up the test.
        ModalDriver form(QStringLiteral("scoringFormDialog"), [](QWidget* d) {
            click(d->findChild<QPushButton*>(QStringLiteral("id2")));
        });
        click(button(91));
        const auto messages = takeMessages();
        if (s.message) {
            ASSERT_EQ(messages.size(), 1) << s.text;
            EXPECT_EQ(messages[0].text, pStr(s.message)) << s.text;
            EXPECT_EQ(messages[0].caption, u"KESTRIN");
            EXPECT_EQ(messages[0].style, tessutil::MsgIconWarning);
            EXPECT_EQ(QApplication::focusWidget(), field(s.focus)) << s.text;
            EXPECT_FALSE(form.ran()) << s.text;
        } else {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_TRUE(form.ran());
            // Cancelled form: the screen stays as it was.
            EXPECT_EQ(currentScreen(), ScreenId::Registration);
            EXPECT_EQ(field(0)->text(), u"P17");
        }
    }
    EXPECT_EQ(field(2)->text(), u"M") << "typed lower case, shown upper case";
    // The letter M is stored as 1, the value the register shows as "Mand".
    EXPECT_EQ(app().currentPerson.SEX, 1);
    EXPECT_EQ(app().currentPerson.testYear, 2012);
    // The entries are remembered although the form was cancelled: storing them goes with the
    // checks, not with a completed run.
    EXPECT_EQ(remembered("TestDate"), u"29022012");
}

TEST_F(NewTest, AltBAndAltFContinueLikeFortsaet)
{
    // F is the marked letter of "&Fortsæt >>", while B is a key of its own with no mark in the
    // caption. The name is empty, so both are answered by message 44, which also moves the focus
    // from field 3 to field 0.
    for (const int key : {Qt::Key_B, Qt::Key_F}) {
        field(3)->setFocus();
        pressKey(key, Qt::AltModifier);
        EXPECT_EQ(messageTexts(), QStringList{pStr(44)}) << key;
        EXPECT_EQ(QApplication::focusWidget(), field(0)) << key;
    }
    // In "Alder" every letter is swallowed, Alt+B included.
    field(1)->setFocus();
    // The beep counter runs on through the test, so only the difference from here is compared.
    const int before = warningBeeps();
    pressKey(Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(warningBeeps(), before + 2);
}

TEST_F(NewTest, EarlierFieldsAreRememberedWhenALaterCheckFails)
{
    fillRegistration();
    // The gap is in field 5, in the middle of the order of checks, so that there are fields on
    // both sides of it.
    field(5)->clear();
    click(button(91));
    EXPECT_EQ(messageTexts(), QStringList{pStr(49)});
    EXPECT_EQ(QApplication::focusWidget(), field(5));
    EXPECT_EQ(remembered("Name"), u"P17");
    EXPECT_EQ(remembered("Age"), u"42");
    EXPECT_EQ(remembered("Sex"), u"K");
    EXPECT_EQ(remembered("Sted"), u"Klinik Syd");
    // Nothing is stored from the failing field onwards. Field 6 holds "henvist" and field 7 a
    // valid date, yet neither is remembered because the checks stopped at 5.
    EXPECT_TRUE(remembered("Testleader").isEmpty());
    EXPECT_TRUE(remembered("Other").isEmpty());
    EXPECT_TRUE(remembered("TestDate").isEmpty());
}

TEST_F(NewTest, AgeAndSexFieldsTakeOnlyTheirKeysAndBeepOtherwise)
{
    field(1)->setFocus();
    const int before = warningBeeps();
    typeText(QStringLiteral("x"));
    EXPECT_EQ(warningBeeps(), before + 2) << "press and release";
    typeText(QStringLiteral("-,"));
    // Two refused characters with two beeps each: 2 + 4 = 6.
    EXPECT_EQ(warningBeeps(), before + 6);
    typeText(QStringLiteral("4"));
    // A digit from the keypad carries its own modifier, and the key filter has to accept it like
    // one from the upper row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(field(1)->text(), u"42");
    EXPECT_EQ(warningBeeps(), before + 6);

    field(2)->setFocus();
    typeText(QStringLiteral("a1"));
    EXPECT_EQ(field(2)->text(), u"");
    // Both the wrong letter and the digit are refused: 6 + 4 = 10. The total stays at 10 to the
    // end of the test, so the accepted keys, Backspace among them, make no sound.
    EXPECT_EQ(warningBeeps(), before + 10);
    typeText(QStringLiteral("k"));
    EXPECT_EQ(field(2)->text(), u"K");
    // The field takes one character, so the K has to be deleted before another letter fits.
    pressKey(Qt::Key_Backspace);
    typeText(QStringLiteral("m"));
    EXPECT_EQ(field(2)->text(), u"M");
    EXPECT_EQ(warningBeeps(), before + 10);

    // Other fields take any key.
    field(0)->setFocus();
    typeText(QStringLiteral("x-1"));
    EXPECT_EQ(field(0)->text(), u"x-1");
    EXPECT_EQ(warningBeeps(), before + 10);
}

TEST_F(NewTest, ClickOnTheBackgroundLeavesTheFocusInTheField)
{
    // A click beside the fields does not take the focus from the field: typing goes on in
    // it, and Enter moves to the next field instead of acting as "&Fortsæt >>".
    ASSERT_EQ(QApplication::focusWidget(), field(0));
    // One point lies above the fields, the other to the right of the buttons, which end at x 510.
    // Both hit the window's own background, in two different bands.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(700, 520));
    EXPECT_EQ(QApplication::focusWidget(), field(0));
    typeText(QStringLiteral("P17"));
    EXPECT_EQ(field(0)->text(), u"P17");
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field(1));
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(NewTest, TabShiftTabAndEnterMoveBetweenTheFields)
{
    // Needs some text in the field, since the selection made on entry could not be seen in an
    // empty one.
    field(1)->setText(QStringLiteral("42"));
    ASSERT_EQ(QApplication::focusWidget(), field(0));
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field(1));
    EXPECT_EQ(field(1)->selectedText(), u"42") << "the field's text is selected";
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field(2));
    // Two presses: from field 2 to 3, and from 3 to the combo box, which takes its place in the
    // order between 3 and 5.
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control(QStringLiteral("id4")));
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field(5));
    // Qt reports Shift+Tab as the key Backtab, with the Shift modifier still set.
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), control(QStringLiteral("id4")));
    field(7)->setFocus();
    // The order closes on itself among the entry controls: Tab in the last field leads back to the
    // first and not to a button.
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field(0)) << "from 7 back to 0";
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), field(7)) << "from 0 to 7";
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(NewTest, EnterInIOevrigtMovesToTheDateAndContinues)
{
    fillRegistration();
    // Replaces the filled-in leap day by the 7th, so the check of testDay at the end can tell that
    // the date was read from the field.
    field(7)->setText(QStringLiteral("07032030"));
    field(6)->setFocus();
    ModalDriver form(QStringLiteral("scoringFormDialog"),
                     [](QWidget* d) { click(d->findChild<QPushButton*>(QStringLiteral("id2"))); });
    // A single Enter does both: it goes to the date and opens the scoring form. The form opens and
    // is cancelled inside this call, so its driver has to be ready beforehand.
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(form.ran());
    EXPECT_TRUE(takeMessages().isEmpty());
    // The focus may return only after the form has closed and further events were handled, hence
    // the wait instead of a plain comparison.
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == field(7); }));
    EXPECT_EQ(app().currentPerson.testDay, 7);
}

TEST_F(NewTest, AltSRecallsTheRememberedEntries)
{
    // Nothing remembered: the six text fields are emptied, the date stays.
    fillRegistration();
    pressKey(Qt::Key_S, Qt::AltModifier);
    for (int id : {0, 1, 2, 3, 5, 6})
        EXPECT_TRUE(field(id)->text().isEmpty()) << id;
    EXPECT_EQ(field(7)->text(), u"29022012");

    // Each value differs from what is shown at this point, the date included, so a recalled field
    // can be told from one left alone.
    auto key = tessutil::openRegistryKey(rememberedEntriesKey(), false);
    key->setValue(QStringLiteral("Name"), QStringLiteral("Åse Ødegård"));
    key->setValue(QStringLiteral("Age"), QStringLiteral("33"));
    key->setValue(QStringLiteral("Sex"), QStringLiteral("K"));
    key->setValue(QStringLiteral("Sted"), QStringLiteral("Klinik Nord"));
    key->setValue(QStringLiteral("Testleader"), QStringLiteral("Kim"));
    key->setValue(QStringLiteral("Other"), QStringLiteral("igen"));
    key->setValue(QStringLiteral("TestDate"), QStringLiteral("01012001"));
    // Writes the values out before Alt+S makes the program read them.
    key->sync();
    pressKey(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(field(0)->text(), u"Åse Ødegård");
    EXPECT_EQ(field(1)->text(), u"33");
    EXPECT_EQ(field(2)->text(), u"K");
    EXPECT_EQ(field(3)->text(), u"Klinik Nord");
    EXPECT_EQ(field(5)->text(), u"Kim");
    EXPECT_EQ(field(6)->text(), u"igen");
    EXPECT_EQ(field(7)->text(), u"29022012") << "the date is not recalled";
}

TEST_F(NewTest, ScoringFormWantsAChoiceBeforeOK)
{
    fillRegistration();
    // The expectations run while the dialog is open, inside the click on "&Fortsæt >>" further
    // down. A failing ASSERT leaves only this callback, and before the Escape at its end.
    ModalDriver form(QStringLiteral("scoringFormDialog"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), u"KESTRIN Scoringsform");
        EXPECT_EQ(d->size(), QSize(400, 200));
        QWidget* onScreen = d->findChild<QWidget*>(QStringLiteral("id1004"));
        ASSERT_TRUE(onScreen);
        EXPECT_EQ(onScreen->geometry(), QRect(40, 40, 300, 20));
        // OK is pressed with neither of the two choices made. The messages are taken here inside,
        // so they belong to this press.
        click(d->findChild<QPushButton*>(QStringLiteral("id1")));
        const auto messages = takeMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text, pStr(63));
        EXPECT_EQ(messages[0].caption, u"KESTRIN");
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
        // Esc cancels.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    click(button(91));
    EXPECT_TRUE(form.ran());
    EXPECT_EQ(currentScreen(), ScreenId::Registration);
    EXPECT_TRUE(field(0)->isVisible());
}

TEST_F(NewTest, OnScreenRunHasTheWholeScreenAndComesBackUnchanged)
{
    fillRegistration();
    field(6)->setText(QStringLiteral("første forsøg"));
    // Choice 1004 stands for the run on the screen, 1005 for a form filled in on paper.
    ModalDriver form(QStringLiteral("scoringFormDialog"), [](QWidget* d) {
        click(d->findChild<QRadioButton*>(QStringLiteral("id1004")));
        click(d->findChild<QPushButton*>(QStringLiteral("id1")));
    });
    // The run is left before any answer is stored.
    ModalDriver run(
        QStringLiteral("testRunWindow"),
        [this](QWidget*) {
            // These states hold only while the run is open: the main window then covers the screen
            // and the registration is hidden. They can be checked nowhere but in this callback.
            EXPECT_EQ(window->frameGeometry(), QRect(0, 0, app().screenWidth, app().screenHeight));
            EXPECT_FALSE(registration()->registrationVisible());
            EXPECT_FALSE(field(0)->isVisible());
            EXPECT_FALSE(button(91)->isVisible());
        },
        ModalDriver::DriverCloses);
    // Both the form and the run open and close within this one click, so both drivers have to
    // exist before it.
    click(button(91));
    EXPECT_TRUE(form.ran());
    EXPECT_TRUE(run.ran());
    EXPECT_EQ(currentScreen(), ScreenId::Registration);
    EXPECT_TRUE(registration()->registrationVisible());
    // The window has to return from the full screen to its fixed size, and the fields must hold
    // what was typed, the Danish letters included.
    EXPECT_EQ(window->size(), QSize(800, 600));
    EXPECT_TRUE(field(0)->isVisible());
    EXPECT_TRUE(button(90)->isVisible());
    EXPECT_EQ(field(0)->text(), u"P17");
    EXPECT_EQ(field(6)->text(), u"første forsøg");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"0");
}

namespace {
// The program calls the run through a plain function pointer, which cannot carry a lambda's
// captured variables. What the call received is therefore kept in these two globals for the test
// to read.
int g_runType = 0;
TestPersonRecord g_person;
// Stands for a run that ends with a stored result.
int runWithResult(QWidget*, void*, int runType, int, const TestPersonRecord* person, SQLHENV,
                  SQLHDBC)
{
    g_runType = runType;
    // Copies the whole record, as the test looks at it only after the call has returned.
    g_person = *person;
    return 1;
}
} // namespace

TEST_F(NewTest, PaperRunWithAResultContinuesOnTheRegister)
{
    fillRegistration();
    // runWithResult() stores nothing, so the person the register should list is added here by
    // hand, with the same values as the registration.
    addPerson(1, QStringLiteral("P17"), 2, 42, QStringLiteral("2012-02-29"), 1, true);
    // Must be set before the click, since the entry is called from within it.
    app().testRunEntry = &runWithResult;
    ModalDriver form(QStringLiteral("scoringFormDialog"), [](QWidget* d) {
        click(d->findChild<QRadioButton*>(QStringLiteral("id1005")));
        click(d->findChild<QPushButton*>(QStringLiteral("id1")));
    });
    click(button(91));
    EXPECT_TRUE(form.ran());
    // Choice 1005, the paper form, reaches the library as run type 2.
    EXPECT_EQ(g_runType, 2);
    EXPECT_EQ(g_person.NAME, u"P17");
    // The person handed over has ID 0: the registration describes someone who is not yet in the
    // database.
    EXPECT_EQ(g_person.ID, 0);
    EXPECT_EQ(g_person.inpatientStatus, 1);
    EXPECT_EQ(currentScreen(), ScreenId::EarlierTests);
    ASSERT_TRUE(list());
    EXPECT_EQ(column(0), QStringList{QStringLiteral("P17")});
    // The registration is removed for good when the register follows, unlike during a run, where
    // it is only hidden.
    EXPECT_FALSE(field(0));
    EXPECT_TRUE(systemBeep()) << "the warning beep is on again";
}

// The real test library: a paper form keyed in and confirmed is stored, and the register
// that follows lists the new person.
TEST_F(NewTest, APaperFormKeyedInIsStoredAndListed)
{
    fillRegistration();
    ModalDriver form(QStringLiteral("scoringFormDialog"), [](QWidget* d) {
        click(d->findChild<QRadioButton*>(QStringLiteral("id1005")));
        click(d->findChild<QPushButton*>(QStringLiteral("id1")));
    });
    // Uses the run's normal way out: the callback itself ends the window with Escape, whereas the
    // aborted run in the test further up is closed by the driver.
    ModalDriver run(
        QStringLiteral("testRunWindow"),
        [](QWidget* w) {
            // The keys go in one after the other without a mouse click or Enter between them. The
            // pending events are handled before the OK button is looked up and clicked.
            for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_2})
                pressKey(key);
            QApplication::processEvents();
            click(w->findChild<QPushButton*>(QStringLiteral("id1022"))); // 877: OK
            QApplication::processEvents();
            pressKey(Qt::Key_Escape); // the result page is left with the result
        },
        ModalDriver::CallbackCloses);
    click(button(91));
    EXPECT_TRUE(form.ran());
    EXPECT_TRUE(run.ran());
    EXPECT_EQ(currentScreen(), ScreenId::EarlierTests);
    ASSERT_TRUE(list());
    EXPECT_EQ(column(0), QStringList{QStringLiteral("P17")});
    // The stored string has 4 + 172 = 176 characters: a 9, the three digits keyed in (1, 2, 2) and
    // a 9 in each remaining place.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ANSWERS FROM PASECDATA")),
              QStringLiteral("9122") + QString(172, u'9'));
}

TEST_F(NewTest, CancelReturnsToTheStartScreenWithAResetPerson)
{
    // The first pass finds the registration already opened by SetUp(); the later ones have to open
    // it again from the start screen.
    for (int way = 0; way < 3; ++way) {
        if (way > 0) {
            click(button(91)); // the registration again
            ASSERT_EQ(currentScreen(), ScreenId::Registration);
        }
        fillRegistration();
        // Set directly, because "&Fortsæt >>" is not pressed here and the test should not depend
        // on the fields having reached the current person. Only a real reset can empty this name.
        app().currentPerson.NAME = QStringLiteral("someone");
        if (way == 0)
            pressKey(Qt::Key_Escape);
        else if (way == 1)
            pressKey(Qt::Key_A, Qt::AltModifier);
        else
            click(button(90));
        EXPECT_EQ(currentScreen(), ScreenId::Start) << way;
        EXPECT_TRUE(app().currentPerson.NAME.isEmpty());
        EXPECT_TRUE(button(92)->isVisible());
        EXPECT_FALSE(field(0));
        EXPECT_TRUE(systemBeep());
        // The third way clicks a button, which may take the focus itself, so the focus is compared
        // only for the two keyboard ways.
        if (way < 2) { // the focused field went: the main window has the focus
            EXPECT_EQ(QApplication::focusWidget(), window) << way;
        }
    }
    EXPECT_TRUE(takeMessages().isEmpty());
}

// ---------------------------------------------------------------------------------------

class EarlierTests : public ProgramFixture {
  protected:
    // The values are chosen so that each order looks different: by ID, newest first, P17, Anna,
    // Bent; by age Anna, P17, Bent; by name Anna, Bent, P17; by date, latest first, P17, Bent,
    // Anna. Sex 1 shows as "Mand", 2 as "Kvinde" and 0 as an empty cell. Of the three only P17 has
    // stored answers.
    void addThree()
    {
        addPerson(1, QStringLiteral("Bent"), 1, 40, QStringLiteral("2024-03-01"));
        addPerson(2, QStringLiteral("Anna"), 2, 22, QStringLiteral("2023-01-15"));
        addPerson(3, QStringLiteral("P17"), 0, 31, QStringLiteral("2025-07-30"), 1, true);
    }
    // Persons have to be added before this call, as the list is read when the screen opens. A
    // failed ASSERT in here does not stop the calling test.
    void open()
    {
        window = startProgram();
        ASSERT_TRUE(window);
        click(button(92));
        ASSERT_EQ(currentScreen(), ScreenId::EarlierTests);
        ASSERT_TRUE(list());
        takeMessages();
    }
    MainWindow* window = nullptr;
};

TEST_F(EarlierTests, ListsEveryPersonNewestFirst)
{
    addThree();
    open();
    QTreeView* view = list();
    EXPECT_EQ(view->geometry(), QRect(5, 70, 780, 370));
    // Together the columns take 870 pixels, more than the list's width of 780, so the last one
    // reaches beyond the right edge.
    const int widths[] = {220, 100, 100, 80, 70, 100, 200};
    const char* headings[] = {"Navn/ID", "Teststed",  "Testdato", "Køn",
                              "Alder",   "Testleder", "I øvrigt"};
    ASSERT_EQ(view->model()->columnCount(), 7);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(view->columnWidth(c), widths[c]) << c;
        EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(),
                  QString::fromUtf8(headings[c]));
    }
    // Newest means the highest ID, not the latest date: Anna (ID 2, January 2023) stands above
    // Bent (ID 1, March 2024).
    EXPECT_EQ(column(0), QStringList({"P17", "Anna", "Bent"}));
    EXPECT_EQ(column(1), QStringList({"Klinik 3", "Klinik 2", "Klinik 1"}));
    EXPECT_EQ(column(2), QStringList({"30-07-2025", "15-01-2023", "01-03-2024"}));
    EXPECT_EQ(column(3), QStringList({"", "Kvinde", "Mand"}));
    EXPECT_EQ(column(4), QStringList({"31", "22", "40"}));
    EXPECT_EQ(column(5), QStringList({"Lis", "Lis", "Lis"}));
    EXPECT_EQ(column(6), QStringList({"note 3", "note 2", "note 1"}));
    // The ID has no column of its own. It is attached to the row's items and is what tells persons
    // of the same name apart.
    EXPECT_EQ(view->model()->index(1, 0).data(Qt::UserRole).toInt(), 2) << "IDs as item data";
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(QApplication::focusWidget(), view);

    struct Expected {
        int id;
        const char* caption;
        int x;
    };
    const Expected buttons[] = {{90, "&Afbryd", 105},
                                {91, "&Vis resultat", 225},
                                {93, "&Fjern ", 345},
                                {92, "&Eksporter data", 465},
                                {94, "&Sikkerhedskopi", 585}};
    for (const Expected& e : buttons) {
        EXPECT_EQ(button(e.id)->geometry(), QRect(e.x, 510, 110, 40)) << e.id;
        EXPECT_EQ(button(e.id)->text(), QString::fromUtf8(e.caption));
        EXPECT_TRUE(button(e.id)->isVisible());
    }
    const QImage shot = window->grab().toImage();
    // The points lie at x 795, to the right of the list, which ends at 785.
    EXPECT_EQ(shot.pixelColor(795, 5), QColor(207, 224, 243));
    EXPECT_EQ(shot.pixelColor(795, 482), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(795, 490), QColor(232, 217, 187));
    saveScreenshot(window, QStringLiteral("earlier-tests-screen.png"));
}

TEST_F(EarlierTests, HeaderClicksSortAndFlipTheDirection)
{
    addThree();
    open();
    // The direction is one setting for the whole list and flips at each click, even when another
    // column is clicked. The four clicks give ascending, descending, ascending, descending, so the
    // expected order depends on the number of clicks before it.
    clickHeader(4); // "Alder": ascending
    EXPECT_EQ(column(4), QStringList({"22", "31", "40"}));
    clickHeader(4); // again: descending
    EXPECT_EQ(column(4), QStringList({"40", "31", "22"}));
    clickHeader(0); // "Navn/ID": ascending
    EXPECT_EQ(column(0), QStringList({"Anna", "Bent", "P17"}));
    clickHeader(2); // "Testdato": descending
    EXPECT_EQ(column(2), QStringList({"30-07-2025", "01-03-2024", "15-01-2023"}));

    // The sort state outlives the screen.
    click(button(90));
    click(button(92));
    EXPECT_EQ(column(2), QStringList({"30-07-2025", "01-03-2024", "15-01-2023"}));
}

TEST_F(EarlierTests, RemovingAsksWithNoAsDefault)
{
    addThree();
    open();
    clickRow(0); // P17
    // The answer has to be queued before the click, because the question is asked and answered
    // inside it.
    setNextAnswer(tessutil::IdNo);
    click(button(93));
    auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, u"Er du sikker på at du vil fjerne P17s testresultat fra "
                                u"databasen? Ændringen er definitiv.");
    // The second button, "Nej", is the default, so an Enter pressed by habit removes nobody.
    EXPECT_EQ(messages[0].style,
              tessutil::MsgYesNo | tessutil::MsgIconError | tessutil::MsgDefButton2);
    EXPECT_EQ(column(0).size(), 3);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"3");

    // Enter takes the default "Nej" (no answer queued: the default button answers).
    pressKey(Qt::Key_F, Qt::AltModifier);
    messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].answer, tessutil::IdNo);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"3");

    setNextAnswer(tessutil::IdYes);
    // L removes as well as F, though only F is marked in the caption. With "Ja" two boxes follow:
    // the question and the confirmation.
    pressKey(Qt::Key_L, Qt::AltModifier);
    messages = takeMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].text, u"Testpersonen P17s data er fjernet fra databasen.");
    EXPECT_EQ(column(0), QStringList({"Anna", "Bent"}));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA WHERE ID = 3")), u"0");
    // The person's answers have to go along with the person, or rows would remain that belong to
    // nobody.
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE PERSONALDATA_ID = 3")),
        u"0");
    EXPECT_EQ(app().currentPerson.ID, 0) << "the current person is reset";
    EXPECT_TRUE(app().currentPerson.NAME.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), list());
}

TEST_F(EarlierTests, AfterARemovalNoOtherRowIsSelected)
{
    // The removed person had neighbours above and below; neither becomes selected, so a
    // second "&Fjern" asks for a selection instead of offering another person.
    addThree();
    open();
    // Anna stands in the middle, so there is a row on either side that a view could select on its
    // own after the removal.
    clickRow(1); // Anna
    setNextAnswer(tessutil::IdYes);
    click(button(93));
    ASSERT_EQ(takeMessages().size(), 2);
    EXPECT_EQ(column(0), QStringList({"P17", "Bent"}));
    EXPECT_TRUE(list()->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), list());

    click(button(93));
    pressKey(Qt::Key_F, Qt::AltModifier);
    pressKey(Qt::Key_V, Qt::AltModifier);
    // The button, its key and the key for showing a result each find no selection and each give
    // message 14.
    EXPECT_EQ(messageTexts(), QStringList({pStr(14), pStr(14), pStr(14)}));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"2");
    EXPECT_TRUE(app().currentPerson.NAME.isEmpty()) << "no other person was read";
}

// A removal the database refuses: its text, then message 64; the person stays in the list
// and in the database, and stays the current person.
TEST_F(EarlierTests, ARefusedRemovalIsReportedAndKeepsThePerson)
{
    addThree();
    // The trigger makes the database itself refuse the deletion, so the program meets a real
    // driver error. It has to be in place before the removal and acts on PERSONALDATA only.
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON PERSONALDATA "
                                        "BEGIN SELECT RAISE(ABORT, 'slettes ikke'); END")));
    open();
    clickRow(0); // P17
    setNextAnswer(tessutil::IdYes);
    click(button(93));
    const auto messages = takeMessages();
    // Three boxes in this order: the question, the driver's text and the program's own message.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[1].text.contains(u"slettes ikke")) << messages[1].text.toStdString();
    EXPECT_EQ(messages[2].text, u"En fejl opstod ved sletning. Kontakt programleverandøren.");
    EXPECT_EQ(messages[2].caption, u"KESTRIN");
    EXPECT_EQ(column(0), QStringList({"P17", "Anna", "Bent"}));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"3");
    // The trigger does not protect PASECDATA. The answers still being there shows that a refused
    // removal takes nothing away, not even a part.
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT COUNT(*) FROM PASECDATA WHERE PERSONALDATA_ID = 3")),
        u"1");
    EXPECT_EQ(app().currentPerson.NAME, u"P17");
}

TEST_F(EarlierTests, EmptyRegisterAsksForASelection)
{
    open();
    EXPECT_EQ(list()->model()->rowCount(), 0);
    click(button(91));
    click(button(93));
    pressKey(Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(messageTexts(), QStringList({pStr(14), pStr(14), pStr(14)}));
}

TEST_F(EarlierTests, ShowResultHandsThePersonToTheTestLibrary)
{
    addThree();
    // The highest ID puts this person in the first row, which is the one selected when the screen
    // opens.
    addPerson(4, QStringLiteral("Ufærdig"), 1, 50, QStringLiteral("2025-01-01"), 0);
    open();
    // EXTRA2 not 1: nothing happens.
    ASSERT_EQ(column(0).first(), u"Ufærdig");
    click(button(91));
    EXPECT_TRUE(takeMessages().isEmpty());
    // A double click only selects the row: the library is not called.
    {
        QTreeView* view = list();
        const QPoint at = view->visualRect(view->model()->index(2, 0)).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(currentScreen(), ScreenId::EarlierTests);
    // "Anna" has no answers: the library's run type 5 says so.
    clickRow(2);
    // With four persons, newest first, the rows are Ufærdig, P17, Anna, Bent, so row 2 is Anna.
    ASSERT_EQ(list()->model()->index(2, 0).data().toString(), u"Anna");
    pressKey(Qt::Key_V, Qt::AltModifier);
    const QStringList texts = messageTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), u"Forkert testperson, testresultat findes ikke!");
    EXPECT_EQ(app().currentPerson.NAME, u"Anna");
    // The row is kept beyond the life of the screen, which the return to the register below relies
    // on.
    EXPECT_EQ(earlierTests()->rememberedRow(), 2);
    // The remembered row is selected again on the next entry.
    click(button(90));
    click(button(92));
    EXPECT_EQ(selectedRow(), 2);
}

TEST_F(EarlierTests, DatabaseThatDisappearsGivesTheDriversText)
{
    addThree();
    // The program has to be connected before the file is emptied; otherwise the failure would
    // already come at the start, with other messages.
    window = startProgram();
    ASSERT_TRUE(window);
    // The database file is emptied under the running program.
    QFile file(QStringLiteral("KESTRIN.mdb"));
    // Truncating leaves the file in place with no bytes in it: the open connection remains, but
    // the tables are gone.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    click(button(92));
    const auto messages = takeMessages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_FALSE(messages[0].text.isEmpty());
    EXPECT_EQ(messages[0].caption, u"KESTRIN");
    // The screen opens in spite of the failed reading. It has an empty list, answers a removal
    // with the request for a selection and can be left as usual.
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->model()->rowCount(), 0);
    click(button(93));
    EXPECT_EQ(messageTexts(), QStringList{pStr(14)});
    click(button(90));
    EXPECT_EQ(currentScreen(), ScreenId::Start);
}

// `count` persons numbered 1 up, with names of 49 characters that many share, in one
// statement of the engine's own.
static void fillPersons(TestDatabase& db, int count)
{
    // Both statements make the same rows. A name is "Navn " plus 44 digits, 49 characters in all,
    // and repeats after 997 persons. The age is 2 + i % 98, from 2 to 99, so the first person of
    // age 2 is number 98, which later checks use. SQLite counts with a recursive query, PostgreSQL
    // with generate_series().
    const QString sql =
        db.engine() == Engine::SQLite
            ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < %1) INSERT INTO PERSONALDATA (ID, NAME, SZID, PDDATE, "
                             "SEX, AGE, TESTLEADER, OTHER, PASECDATA_COUNT, EXTRA2) SELECT i, "
                             "'Navn ' || substr('00000000000000000000000000000000000000000000' "
                             "|| (i % 997), -44), 'Sted', '2020-01-01', 1 + i % 2, 2 + i % 98, "
                             "'Lis', '', 1, 1 FROM n")
            : QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, PDDATE, SEX, AGE, "
                             "TESTLEADER, OTHER, PASECDATA_COUNT, EXTRA2) SELECT i, 'Navn ' || "
                             "lpad((i % 997)::text, 44, '0'), 'Sted', DATE '2020-01-01', 1 + i "
                             "% 2, 2 + i % 98, 'Lis', '', 1, 1 FROM generate_series(1, %1) i");
    ASSERT_TRUE(db.exec(sql.arg(count)));
}

// Presses End in the list until every row is read (at most `presses` times).
static void scrollToTheEnd(int presses = 2000)
{
    QAbstractItemModel* m = list()->model();
    // Each End goes to the last row read so far and makes the model fetch more. The limit on the
    // presses keeps a model that never finishes from holding the test for ever.
    for (int i = 0; i < presses && m->canFetchMore({}); ++i) {
        pressKey(Qt::Key_End);
        QApplication::processEvents();
    }
    // The page read last has moved the end further down, so one more press is needed to make the
    // very last row the current one.
    pressKey(Qt::Key_End);
}

// The IDs of the rows read, top to bottom.
static std::vector<int> listedIds()
{
    // Works with IDs because the names of the generated persons repeat and could not show a
    // missing or doubled row.
    std::vector<int> ids;
    QAbstractItemModel* m = list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        ids.push_back(m->index(r, 0).data(Qt::UserRole).toInt());
    return ids;
}

// A register of a quarter of a million: the screen reads only its first page; scrolling to
// the end reads the rest and shows the last person.
TEST_F(EarlierTests, ScrollingToTheEndOfAQuarterMillionShowsTheLastPerson)
{
    fillPersons(*db, 250000);
    open();
    QAbstractItemModel* m = list()->model();
    // Opening must not read the whole register. The newest person, ID 250000, comes first, so the
    // last row, 249999, has to be ID 1.
    EXPECT_EQ(m->rowCount(), PersonListModel::kFirstPageRows);
    EXPECT_EQ(m->index(0, 0).data(Qt::UserRole).toInt(), 250000);
    EXPECT_EQ(m->index(0, 0).data().toString().size(), 49);
    EXPECT_EQ(selectedRow(), 0);
    scrollToTheEnd();
    ASSERT_EQ(m->rowCount(), 250000);
    EXPECT_FALSE(m->canFetchMore({}));
    const QModelIndex last = m->index(249999, 0);
    EXPECT_EQ(last.data(Qt::UserRole).toInt(), 1);
    EXPECT_EQ(list()->currentIndex().row(), 249999);
    EXPECT_TRUE(list()->viewport()->rect().intersects(list()->visualRect(last)))
        << "the last person is in view";
    EXPECT_TRUE(takeMessages().isEmpty());

    // A sort reads the new order's first page, from the top.
    clickHeader(4); // "Alder": ascending
    // The rows already read belong to the old order and are dropped, so the count falls from
    // 250000 back to one page.
    EXPECT_EQ(m->rowCount(), PersonListModel::kFirstPageRows);
    EXPECT_EQ(column(4).first(), u"2");
    EXPECT_EQ(m->index(0, 0).data(Qt::UserRole).toInt(), 98) << "the lowest ID of age 2";
}

// The sorted column shows its indicator, and names sort as Danish.
TEST_F(EarlierTests, TheSortedColumnShowsItsDirectionAndNamesSortAsDanish)
{
    // Danish places æ, ø and å after z, in that order. The mixed upper and lower case shows that
    // case does not decide: "anna" comes before "Zack", and "æble" before "Øjvind".
    addPerson(1, QStringLiteral("Åse"), 2, 40, QStringLiteral("2024-03-01"));
    addPerson(2, QStringLiteral("Øjvind"), 1, 22, QStringLiteral("2023-01-15"));
    addPerson(3, QStringLiteral("æble"), 2, 31, QStringLiteral("2025-07-30"));
    addPerson(4, QStringLiteral("Zack"), 1, 31, QStringLiteral("2025-07-30"));
    addPerson(5, QStringLiteral("anna"), 2, 31, QStringLiteral("2025-07-30"));
    open();
    QHeaderView* header = list()->header();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "the start-up order by ID has no column";
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"anna", "Zack", "æble", "Øjvind", "Åse"}));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"Åse", "Øjvind", "æble", "Zack", "anna"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(4); // the direction flips at every click: ascending
    EXPECT_EQ(header->sortIndicatorSection(), 4);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Øjvind is 22 and Åse 40. The three persons aged 31 between them stand in order of their IDs
    // 3, 4 and 5: æble, Zack, anna.
    EXPECT_EQ(column(0), QStringList({"Øjvind", "æble", "Zack", "anna", "Åse"}));
    // The person ID of a row shows when the pointer rests on it.
    EXPECT_EQ(list()->model()->index(1, 0).data(Qt::ToolTipRole).toString(), u"Testperson-ID: 3");
    EXPECT_EQ(list()->model()->index(1, 6).data(Qt::ToolTipRole).toString(), u"Testperson-ID: 3");
    // The state outlives the screen, indicator and all.
    click(button(90));
    click(button(92));
    EXPECT_EQ(list()->header()->sortIndicatorSection(), 4);
    EXPECT_EQ(list()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

// Far down the list, the last person of a page is removed: the row leaves, no other row is
// selected, and reading on gives every other person once.
TEST_F(EarlierTests, RemovingTheLastPersonOfAPageFarDown)
{
    fillPersons(*db, 3000);
    open();
    QAbstractItemModel* m = list()->model();
    // Reads on page by page until at least 2000 rows are in, at most 200 presses, and leaves the
    // rest of the 3000 unread for the second half of the test.
    for (int i = 0; i < 200 && m->rowCount() < 2000; ++i)
        pressKey(Qt::Key_End);
    ASSERT_GE(m->rowCount(), 2000);
    // The last row of the third page, counted from 0: the first page plus two further ones, less
    // one. IDs fall from 3000 in row 0, so the person there has ID 3000 - row.
    const int row = PersonListModel::kFirstPageRows + 2 * PersonListModel::kPageRows - 1;
    const int id = m->index(row, 0).data(Qt::UserRole).toInt();
    ASSERT_EQ(id, 3000 - row);
    list()->scrollTo(m->index(row, 0));
    clickRow(row);
    ASSERT_EQ(selectedRow(), row);
    setNextAnswer(tessutil::IdYes);
    click(button(93));
    const QStringList texts = messageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith(u"Testpersonen Navn ")) << texts[1].toStdString();
    EXPECT_TRUE(list()->selectionModel()->selectedRows().isEmpty());
    // The next person has moved up into the place of the removed one.
    EXPECT_EQ(m->index(row, 0).data(Qt::UserRole).toInt(), id - 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA WHERE ID = %1").arg(id)),
              u"0");

    scrollToTheEnd();
    // The list from 3000 down to 1 without the removed ID. Were the next page fetched by a row
    // count that still included the removed person, someone at the page border would be left out.
    std::vector<int> expected;
    for (int i = 3000; i >= 1; --i)
        if (i != id)
            expected.push_back(i);
    EXPECT_EQ(listedIds(), expected);
    EXPECT_TRUE(takeMessages().isEmpty());
}

class EarlierTestsPg : public EarlierTests {
  protected:
    void SetUp() override
    {
        // The engine has to be chosen before the base SetUp() runs, since that prepares the
        // database for it.
        engine = Engine::PostgreSQL;
        EarlierTests::SetUp();
    }
};

TEST_F(EarlierTestsPg, ServerDatabaseDroppedUnderTheProgram)
{
    addThree();
    open();
    EXPECT_EQ(list()->model()->rowCount(), 3);
    const QString name = db->scalar(QStringLiteral("SELECT current_database()"));
    ASSERT_FALSE(name.isEmpty());
    db.reset(); // drops the database, ending every connection to it
    // The sort makes the program read again, and this is the first moment it can notice that the
    // database is gone.
    clickHeader(0);
    const auto messages = takeMessages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_FALSE(messages[0].text.isEmpty()) << "the driver's text";
    EXPECT_EQ(list()->model()->rowCount(), 0);
    click(button(90));
    EXPECT_EQ(currentScreen(), ScreenId::Start);
}

// A header click while a page is read (the register locked by another workstation, the
// program waiting and painting): once the page is in, it is dropped and the new order is read
// from its first row; reading on gives every person once in that order.
TEST_F(EarlierTestsPg, SortingWhileAPageIsReadReadsTheNewOrder)
{
    fillPersons(*db, 1200);
    open();
    QAbstractItemModel* m = list()->model();
    ASSERT_EQ(m->rowCount(), PersonListModel::kFirstPageRows);
    // This lock of PostgreSQL conflicts even with plain reading, so the program's next page has to
    // wait until it is released.
    HeldWriteLock lock(*db, QStringLiteral("LOCK TABLE PERSONALDATA IN ACCESS EXCLUSIVE MODE"));
    ASSERT_TRUE(lock.held());
    bool clicked = false;
    int rowsWhileWaiting = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The timer fires while the program waits inside pressKey() below. The flag is set before
        // the header is clicked, so a further timeout during the click cannot click a second time
        // and flip the direction again.
        if (databaseWaitNotice() && !clicked) {
            rowsWhileWaiting = m->rowCount();
            clicked = true;
            clickHeader(4); // "Alder": ascending
            // Released only after the click, so the page is certain to be still outstanding when
            // the new order is asked for.
            lock.release();
            watch.stop();
        }
    });
    watch.start(20);
    pressKey(Qt::Key_End); // the next page is read
    watch.stop();
    // Frees the table also when the wait notice never appeared and the timer did not get to it.
    lock.release();
    ASSERT_TRUE(clicked) << "the page was read without waiting";
    EXPECT_EQ(rowsWhileWaiting, PersonListModel::kFirstPageRows);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(list()->header()->sortIndicatorSection(), 4);
    ASSERT_GE(m->rowCount(), PersonListModel::kFirstPageRows);
    EXPECT_EQ(column(4).first(), u"2");
    EXPECT_EQ(m->index(0, 0).data(Qt::UserRole).toInt(), 98) << "the lowest ID of age 2";
    scrollToTheEnd();
    const QStringList ages = column(4);
    ASSERT_EQ(ages.size(), 1200);
    for (int r = 1; r < ages.size(); ++r)
        ASSERT_LE(ages[r - 1].toInt(), ages[r].toInt()) << r;
    // Sorted, equal IDs stand side by side, where adjacent_find() would find them. Together with
    // the count of 1200 this shows that each person is there exactly once.
    std::vector<int> ids = listedIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// The program's connection is ended by the server (as when the network or the server
// fails) while the register is open: removing a person shows the driver's text once, and
// no second box about a statement used after the failure; nothing is removed.
TEST_F(EarlierTestsPg, ALostConnectionDuringARemovalIsReportedOnce)
{
    addThree();
    open();
    clickRow(0); // P17
    // The server process that serves the program's connection, asked on that connection.
    const int pid = serverProcessOf(app().connection.dbc);
    ASSERT_NE(pid, 0);
    // Asking for the process number may have opened a transaction on the program's own connection.
    // The commit ends it, so the removal starts from the state it would have in normal use.
    db::commit(app().connection.env, app().connection.dbc);
    ASSERT_TRUE(endServerProcess(*db, pid));
    // No answer is queued, because the connection fails before the question is asked: the driver's
    // text is the only box.
    click(button(93));
    const auto messages = takeMessages();
    QStringList texts;
    for (const auto& m : messages)
        texts << m.text;
    ASSERT_EQ(messages.size(), 1) << texts.join(u'\n').toStdString();
    EXPECT_FALSE(messages[0].text.isEmpty()) << "the driver's text";
    EXPECT_FALSE(messages[0].text.contains(u"sequence", Qt::CaseInsensitive))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].caption, u"KESTRIN");
    EXPECT_EQ(column(0), QStringList({"P17", "Anna", "Bent"}));
    // Counted over the test's own connection, which was not ended.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM PERSONALDATA")), u"3");
}

// Another workstation holds the write lock during a removal: while the program waits for
// it, the wait cursor and a line of text show so; the removal then goes through, and the
// cursor and the line are gone.
TEST_F(EarlierTests, WaitingForAnotherWorkstationsLockIsShown)
{
    addThree();
    open();
    clickRow(0); // P17
    HeldWriteLock lock(*db);
    ASSERT_TRUE(lock.held());

    QString shownText;
    int cursorShape = -1;
    // The removal does not return while it waits, so what is on the screen then can be seen only
    // from a timer that fires during the wait. The label and the cursor are noted there because
    // both are gone afterwards.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (const QLabel* label = databaseWaitNotice()) {
            shownText = label->isVisible() ? label->text() : QString();
            if (const QCursor* cursor = QApplication::overrideCursor())
                cursorShape = cursor->shape();
            // Letting the lock go from inside the wait is what allows the click below to come to
            // its end.
            lock.release();
            watch.stop();
        }
    });
    watch.start(20);
    setNextAnswer(tessutil::IdYes);
    click(button(93));
    watch.stop();
    EXPECT_EQ(shownText, pStr(5143));
    // Compared with the string table and with the written-out text, so a changed entry in the
    // table is noticed too.
    EXPECT_EQ(shownText,
              u"Databasen er låst af en anden arbejdsstation. Venter, til den bliver fri ...");
    EXPECT_EQ(cursorShape, Qt::WaitCursor);
    const QStringList texts = messageTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts[1], u"Testpersonen P17s data er fjernet fra databasen.");
    EXPECT_EQ(column(0), QStringList({"Anna", "Bent"}));
    // Override cursors are stacked, so a null here means that each one set during the wait was
    // also taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Searches the children of each top-level window, as a leftover notice might belong to another
    // window than the main one.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(top->findChild<QLabel*>(QStringLiteral("databaseWaitNotice")), nullptr);
}
