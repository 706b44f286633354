// The test-person information dialog: its checks from a table of typed texts, the dialog
// driven by keys, and the person update against a real database.
#include "datastore.h"
#include "messagebox.h"
#include "modal.h"
#include "persondialog.h"
#include "qstrings.h"
#include "settings.h"
#include "testenv.h"
#include "testrunfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using tessutil::MessageRecord;
using tessutil::msgtest::takeMessages;

namespace {

// Builds the object name under which a control is looked up: control 12 gives "id12". findChild()
// lookups in the dialog tests go through this form, and the refusal test turns it back into a
// number by cutting off the two letters, so a changed prefix must be changed there too.
QString id(int control)
{
    return QStringLiteral("id%1").arg(control);
}

// The values differ from the typed ones in the check table in name, age, sex, place, leader,
// remarks and date, so an assertion can tell a field taken over from one left alone. PersonUpdate
// inserts a row 12 with the same values; keep the two in step.
TestPersonRecord storedPerson()
{
    TestPersonRecord p;
    p.ID = 12;
    p.NAME = QStringLiteral("Gammel Navn");
    p.SZID = QStringLiteral("Klinik Øst");
    p.SEX = 2;
    p.AGE = 41;
    p.TESTLEADER = QStringLiteral("Ida Leder");
    p.EXTRA2 = 1;
    p.OTHER = QStringLiteral("Gamle bemærkninger");
    p.inpatientStatus = 3;
    // Day and month have one digit on purpose: the dialog has to pad them, so 7, 3, 2024 appears
    // as "07032024".
    p.testDay = 7;
    p.testMonth = 3;
    p.testYear = 2024;
    return p;
}

using Remembered = std::vector<std::pair<QString, QString>>;

} // namespace

// Every check of OK from one table: the message and field of the first failing check,
// what was taken into the person and what was remembered up to then.
TEST(PersonChecks, RefusalsTakeOverTheValuesBeforeThem)
{
    // In the order name, age, sex, place, leader, remarks, date, which is also the order in which
    // they are checked. Each value passes, so a case that changes one of them is refused for that
    // one alone.
    const PersonEntries good{QStringLiteral("Ny Navn"),  QStringLiteral("35"),
                             QStringLiteral("M"),        QStringLiteral("Nyt Sted"),
                             QStringLiteral("Ny Leder"), QStringLiteral("Nye ord"),
                             QStringLiteral("28022010")};
    struct Case {
        const char* what;
        // Works on a copy of `good`, so no case sees the change of another.
        std::function<void(PersonEntries&)> change;
        // 0 in both message and field means that the entries are accepted.
        int message;
        int field;
        int remembered; // values remembered before the refusal
    };
    // The last number follows from the order of the checks: a refused place comes after name, age
    // and sex, so 3 values are remembered. Empty remarks are accepted but not remembered, which
    // gives 6 instead of 7. The ages 1, 2, 99 and 100 mark both ends of the accepted range, and 29
    // February is tried in a common year and in a leap year.
    const Case cases[] = {
        {"all good", [](PersonEntries&) {}, 0, 0, 7},
        {"name empty", [](PersonEntries& e) { e.name.clear(); }, 244, PdName, 0},
        {"age empty", [](PersonEntries& e) { e.age.clear(); }, 246, PdAge, 1},
        {"age 1", [](PersonEntries& e) { e.age = QStringLiteral("1"); }, 246, PdAge, 1},
        {"age 100", [](PersonEntries& e) { e.age = QStringLiteral("100"); }, 246, PdAge, 1},
        {"age letters", [](PersonEntries& e) { e.age = QStringLiteral("ab"); }, 246, PdAge, 1},
        {"age 2", [](PersonEntries& e) { e.age = QStringLiteral("2"); }, 0, 0, 7},
        {"age 99", [](PersonEntries& e) { e.age = QStringLiteral("99"); }, 0, 0, 7},
        {"sex lower case", [](PersonEntries& e) { e.sex = QStringLiteral("m"); }, 245, PdSex, 2},
        {"sex x", [](PersonEntries& e) { e.sex = QStringLiteral("X"); }, 245, PdSex, 2},
        {"sex empty", [](PersonEntries& e) { e.sex.clear(); }, 245, PdSex, 2},
        {"sex K", [](PersonEntries& e) { e.sex = QStringLiteral("K"); }, 0, 0, 7},
        {"place empty", [](PersonEntries& e) { e.place.clear(); }, 243, PdPlace, 3},
        {"leader empty", [](PersonEntries& e) { e.leader.clear(); }, 249, PdLeader, 4},
        {"remarks empty", [](PersonEntries& e) { e.other.clear(); }, 0, 0, 6},
        {"date empty", [](PersonEntries& e) { e.date.clear(); }, 298, PdDate, 6},
        {"31 February", [](PersonEntries& e) { e.date = QStringLiteral("31022010"); }, 299, PdDate,
         6},
        {"29 February 2011", [](PersonEntries& e) { e.date = QStringLiteral("29022011"); }, 299,
         PdDate, 6},
        {"29 February 2012", [](PersonEntries& e) { e.date = QStringLiteral("29022012"); }, 0, 0,
         7},
        {"seven digits", [](PersonEntries& e) { e.date = QStringLiteral("1012010"); }, 299, PdDate,
         6},
        {"year below 1000", [](PersonEntries& e) { e.date = QStringLiteral("10120010"); }, 299,
         PdDate, 6},
        {"letters in the date", [](PersonEntries& e) { e.date = QStringLiteral("1O012010"); }, 299,
         PdDate, 6},
    };
    for (const Case& c : cases) {
        PersonEntries e = good;
        c.change(e);
        // A fresh person for each case, since even a refused call changes the record.
        TestPersonRecord p = storedPerson();
        Remembered remembered;
        // The callback stands in for the settings: it collects name and text in the order of the
        // calls, so the count shows how far the checks came.
        const PersonRefusal r = takePersonEntries(
            e, p, [&](const QString& n, const QString& t) { remembered.emplace_back(n, t); });
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.field, c.field) << c.what;
        // Must be an ASSERT: remembered.back() below needs a list that is not empty, and the
        // accepted cases expect 6 or 7 entries. A wrong count ends the test, and the cases after
        // it do not run.
        ASSERT_EQ(int(remembered.size()), c.remembered) << c.what;
        // Taken over exactly as far as the refusal.
        EXPECT_EQ(p.NAME, c.message == 244 ? QStringLiteral("Gammel Navn") : e.name) << c.what;
        // A refused age leaves the old one in place, unlike a refused sex, which replaces the old
        // 2 by 0.
        if (c.message == 246) {
            EXPECT_EQ(p.AGE, 41) << c.what;
        }
        if (c.message == 245) {
            EXPECT_EQ(p.SEX, 0) << c.what << ": a refused sex is not given";
        }
        // Place and leader are checked after the sex, so the typed "M" has already replaced the
        // stored 2 by 1 when they are refused.
        if (c.message == 243 || c.message == 249) {
            EXPECT_EQ(p.SEX, 1) << c.what;
        }
        // A date is taken over as a whole or not at all; for "31022010" not even the day 31
        // reaches the record.
        if (c.message == 299 || c.message == 298) {
            EXPECT_EQ(p.testDay, 7) << c.what;
        }
        if (c.message == 0) {
            EXPECT_EQ(p.SZID, e.place) << c.what;
            EXPECT_EQ(p.TESTLEADER, e.leader) << c.what;
            // Empty remarks are no refusal, but they do not erase the old text either.
            EXPECT_EQ(p.OTHER, e.other.isEmpty() ? QStringLiteral("Gamle bemærkninger") : e.other)
                << c.what;
            // The date comes last in the list, also when empty remarks were left out before it.
            EXPECT_EQ(remembered.back(), (std::pair{QStringLiteral("TestDate"), e.date})) << c.what;
        }
        // Number and inpatient status are not among the entries, so no case may touch them.
        EXPECT_EQ(p.ID, 12) << c.what;
        EXPECT_EQ(p.inpatientStatus, 3) << c.what;
    }
}

// Pins the exact setting names and their order, which the table above checks only by count and by
// the last entry.
TEST(PersonChecks, AcceptedValuesAndTheirNames)
{
    TestPersonRecord p = storedPerson();
    Remembered remembered;
    const PersonEntries e{QStringLiteral("Ny Navn"),  QStringLiteral("35"),
                          QStringLiteral("M"),        QStringLiteral("Nyt Sted"),
                          QStringLiteral("Ny Leder"), QStringLiteral("Nye ord"),
                          QStringLiteral("28022010")};
    ASSERT_TRUE(takePersonEntries(e, p, [&](const QString& n, const QString& t) {
                    remembered.emplace_back(n, t);
                }).ok());
    EXPECT_EQ(p.AGE, 35);
    EXPECT_EQ(p.SEX, 1);
    // "28022010" is cut into two digits of day, two of month and four of year: 28, 2, 2010.
    EXPECT_EQ(p.testDay, 28);
    EXPECT_EQ(p.testMonth, 2);
    EXPECT_EQ(p.testYear, 2010);
    const Remembered expected{{"Name", "Ny Navn"},
                              {"Age", "35"},
                              {"Sex", "M"},
                              {"Sted", "Nyt Sted"},
                              {"Testleader", "Ny Leder"},
                              {"Other", "Nye ord"},
                              {"TestDate", "28022010"}};
    EXPECT_EQ(remembered, expected);
}

// Shared ground for the tests that drive the real dialog: each starts with no recorded messages
// and empty settings, opens the dialog through open(), and types into it with type() and press().
// What OK remembered is read back from the settings with remembered().
class PersonDialogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Taking the messages also empties the record, so boxes left by an earlier test are not
        // counted in this one.
        takeMessages();
        // Without this a value remembered by an earlier test could pass for one written here, and
        // the checks that nothing was remembered would fail.
        settings().clear();
    }
    static QSettings& settings()
    {
        static QSettings s(QStringLiteral("Tarnvale Rizurez"), QStringLiteral("KESTRIN"));
        // Brings this object in line with the stored settings before each use.
        s.sync();
        return s;
    }
    static QString remembered(const char* name)
    {
        settings().sync();
        // A name that was not stored gives an empty string, so isEmpty() on the result stands for
        // "not remembered".
        return settings().value(QString::fromLatin1(name)).toString();
    }
    // Opens the dialog on `person` and runs the steps; returns the dialog's result.
    static int open(TestPersonRecord& person, const std::function<int()>& update,
                    const std::function<void(PersonDialog*)>& steps)
    {
        PersonDialog dialog(person, update, nullptr);
        // Has to be set up before exec(), which returns only when the dialog has closed; the steps
        // run from inside that call. The cast is unchecked and relies on the object name
        // "personDialog" belonging to a PersonDialog.
        ModalDriver driver(
            QStringLiteral("personDialog"),
            [&](QWidget* w) { steps(static_cast<PersonDialog*>(w)); }, ModalDriver::DriverCloses);
        const int result = dialog.exec();
        // Without this check a dialog whose steps did not run would pass, as the expectations
        // inside them would be skipped silently.
        EXPECT_TRUE(driver.ran());
        return result;
    }
    // Gives nullptr when the dialog has no line edit of that name; type() uses the result
    // unchecked, so pass it only controls that are line edits.
    static QLineEdit* field(QWidget* d, int control)
    {
        return d->findChild<QLineEdit*>(id(control));
    }
    // Selects what the field holds and types over it.
    static void type(QWidget* d, int control, const QString& text)
    {
        QLineEdit* f = field(d, control);
        // The focus stays here afterwards, so a following press() sends its key to this field.
        f->setFocus();
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        // Deletes the selection by itself, because an empty `text` types no key and would
        // otherwise leave the old content standing.
        QTest::keyClick(f, Qt::Key_Delete);
        // Real key events, so the field's own limits on length and characters apply as they do for
        // a user.
        QTest::keyClicks(f, text);
    }
    static void press(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        // Leaves only press() when it fails; the calling step goes on.
        ASSERT_TRUE(target) << "no widget has the focus";
        QTest::keyClick(target, key);
    }
};

TEST_F(PersonDialogTest, OpensWithThePersonInItsFieldsAtTheirPlaces)
{
    TestPersonRecord p = storedPerson();
    int updates = 0;
    // The comma operator counts the call and then returns 1, the value that lets OK close the
    // dialog.
    const int result = open(
        p, [&] { return ++updates, 1; },
        [&](PersonDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("KESTRIN"));
            EXPECT_EQ(d->size(), QSize(600, 400));
            EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
            const PersonEntries e = d->entries();
            EXPECT_EQ(e.name, QStringLiteral("Gammel Navn"));
            EXPECT_EQ(e.age, QStringLiteral("41"));
            EXPECT_EQ(e.sex, QStringLiteral("K"));
            EXPECT_EQ(e.place, QStringLiteral("Klinik Øst"));
            EXPECT_EQ(e.leader, QStringLiteral("Ida Leder"));
            EXPECT_EQ(e.other, QStringLiteral("Gamle bemærkninger"));
            EXPECT_EQ(e.date, QStringLiteral("07032024"));
            auto* list = d->findChild<QComboBox*>(id(PdInpatient));
            ASSERT_TRUE(list);
            EXPECT_EQ(list->count(), 3);
            // The status counts from 1 and the list from 0, so the stored status 3 selects entry
            // 2.
            EXPECT_EQ(list->currentIndex(), 2);
            EXPECT_EQ(list->itemText(0), qStr(811));
            EXPECT_EQ(QApplication::focusWidget(), field(d, PdName));
            EXPECT_EQ(d->findChild<QLabel*>(id(PdHeading))->text(),
                      QStringLiteral("Rediger information om testpersonen"));
            EXPECT_EQ(d->findChild<QLabel*>(id(PdInpatientLabel))->text(),
                      QStringLiteral("Indllæggelse"));
            EXPECT_EQ(field(d, PdDate)->geometry(), QRect(120, 275, 70, 24));
            EXPECT_EQ(field(d, PdSex)->geometry(), QRect(120, 125, 25, 24));
            EXPECT_EQ(d->findChild<QPushButton*>(id(PdCancel))->geometry(),
                      QRect(140, 325, 100, 40));
            EXPECT_EQ(d->findChild<QPushButton*>(id(PdCancel))->text(), QStringLiteral("&Fortryd"));
            // Limits: 49 characters, age 2 digits, sex 1, date 8.
            type(d, PdName, QString(60, u'n'));
            // 60 characters are typed and the surplus 11 are dropped without a message.
            EXPECT_EQ(field(d, PdName)->text().size(), 49);
            type(d, PdDate, QStringLiteral("280220101"));
            EXPECT_EQ(field(d, PdDate)->text(), QStringLiteral("28022010"));
            // Letters are not taken by the age field; the sex field shows them in upper case.
            type(d, PdAge, QStringLiteral("a4b"));
            EXPECT_EQ(field(d, PdAge)->text(), QStringLiteral("4"));
            type(d, PdSex, QStringLiteral("m"));
            EXPECT_EQ(field(d, PdSex)->text(), QStringLiteral("M"));
            press(Qt::Key_Escape);
        });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(updates, 0) << "cancel makes no update";
    // The name field holds 49 times "n" by now, but without an OK nothing typed reaches the
    // record.
    EXPECT_EQ(p.NAME, QStringLiteral("Gammel Navn"));
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(PersonDialogTest, EachRefusalFocusesItsFieldAndTheDialogStaysOpen)
{
    TestPersonRecord p = storedPerson();
    int updates = 0;
    const int result = open(
        p, [&] { return ++updates, 1; },
        [&](PersonDialog* d) {
            // A step types one text, presses Return and expects one message. The message can
            // belong to a later field than the one typed: "Ny" makes the name good, so the check
            // moves on and refuses the age "1" with 246. The steps build on each other and cannot
            // be reordered.
            struct Step {
                int control;
                const char* text;
                int message;
            } steps[] = {
                {PdName, "", 244},        {PdName, "Ny", 246},       {PdAge, "1", 246},
                {PdAge, "2", 245},        {PdSex, "x", 245},         {PdSex, "m", 243},
                {PdPlace, "", 243},       {PdPlace, "Her", 249},     {PdLeader, "", 249},
                {PdLeader, "Bo", 299},    {PdDate, "31022010", 299}, {PdDate, "", 298},
                {PdDate, "2902201", 299},
            };
            // The age starts refused, the fields after it empty.
            type(d, PdAge, QStringLiteral("1"));
            type(d, PdSex, QString());
            type(d, PdPlace, QString());
            type(d, PdLeader, QString());
            type(d, PdDate, QStringLiteral("31022010"));
            for (const Step& s : steps) {
                type(d, s.control, QString::fromUtf8(s.text));
                press(Qt::Key_Return);
                // Taken anew in each step, so the expected count of one covers just this Return.
                const QList<MessageRecord> boxes = takeMessages();
                // Guards boxes[0]; on failure it leaves the steps, not the whole test.
                ASSERT_EQ(boxes.size(), 1) << s.text;
                EXPECT_EQ(boxes[0].text, qStr(s.message)) << s.text;
                EXPECT_EQ(boxes[0].owner, QStringLiteral("personDialog"));
                EXPECT_EQ(boxes[0].style, tessutil::MsgIconWarning);
                EXPECT_TRUE(d->isVisible());
                // "id" is cut from the object name to get the control number back.
                const int focused = QApplication::focusWidget()->objectName().mid(2).toInt();
                // Both date messages, 298 for an empty and 299 for an invalid date, lead to the
                // date field.
                const int expectedFocus = s.message == 244   ? PdName
                                          : s.message == 246 ? PdAge
                                          : s.message == 245 ? PdSex
                                          : s.message == 243 ? PdPlace
                                          : s.message == 249 ? PdLeader
                                                             : PdDate;
                EXPECT_EQ(focused, expectedFocus) << s.text;
            }
            // The sex is in the record although the dialog is still open: each OK takes over what
            // comes before its first refusal.
            EXPECT_EQ(p.SEX, 1);
            type(d, PdDate, QStringLiteral("28022010"));
            press(Qt::Key_Return);
        });
    EXPECT_EQ(result, QDialog::Accepted);
    // The 13 refused attempts before made no update; only the last Return did.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(p.NAME, QStringLiteral("Ny"));
    EXPECT_EQ(p.AGE, 2);
    EXPECT_EQ(p.SEX, 1);
    EXPECT_EQ(p.SZID, QStringLiteral("Her"));
    EXPECT_EQ(p.TESTLEADER, QStringLiteral("Bo"));
    EXPECT_EQ(p.testDay, 28);
    EXPECT_EQ(p.testMonth, 2);
    EXPECT_EQ(p.testYear, 2010);
    EXPECT_EQ(remembered("Sex"), QStringLiteral("M"));
    EXPECT_EQ(remembered("TestDate"), QStringLiteral("28022010"));
}

TEST_F(PersonDialogTest, CancellingKeepsWhatWasTakenOverInTheRecordOnly)
{
    TestPersonRecord p = storedPerson();
    int updates = 0;
    const int result = open(
        p, [&] { return ++updates, 1; },
        [&](PersonDialog* d) {
            type(d, PdName, QStringLiteral("Nyt Navn"));
            // Makes OK stop at the second check: the name is taken over and remembered, the age
            // and all after it are not.
            type(d, PdAge, QStringLiteral("1"));
            QTest::mouseClick(d->findChild<QPushButton*>(id(PdOk)), Qt::LeftButton);
            EXPECT_EQ(takeMessages().size(), 1);
            // A new inpatient choice is taken at once.
            auto* list = d->findChild<QComboBox*>(id(PdInpatient));
            list->setFocus();
            // One step up in the list goes from entry 2 to entry 1, which is status 2.
            QTest::keyClick(list, Qt::Key_Up);
            EXPECT_EQ(p.inpatientStatus, 2);
            // Cleared remarks keep the old ones.
            type(d, PdOther, QString());
            QTest::mouseClick(d->findChild<QPushButton*>(id(PdCancel)), Qt::LeftButton);
        });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(updates, 0);
    // Cancel does not undo what the refused OK had already taken over, neither in the record nor
    // in the settings.
    EXPECT_EQ(p.NAME, QStringLiteral("Nyt Navn"));
    EXPECT_EQ(remembered("Name"), QStringLiteral("Nyt Navn"));
    EXPECT_EQ(p.AGE, 41);
    EXPECT_TRUE(remembered("Age").isEmpty());
    EXPECT_EQ(p.inpatientStatus, 2);
    EXPECT_EQ(p.OTHER, QStringLiteral("Gamle bemærkninger"));
}

TEST_F(PersonDialogTest, StatusZeroShowsNoChoiceAndEmptyRemarksKeepTheOldOnes)
{
    TestPersonRecord p = storedPerson();
    // 0 means not given for both: the list then has no selection (-1) and the sex field is empty.
    // The rest of the stored person passes the checks, so typing the sex is enough for OK.
    p.inpatientStatus = 0;
    p.SEX = 0;
    const int result = open(
        p, [] { return 1; },
        [&](PersonDialog* d) {
            EXPECT_EQ(d->findChild<QComboBox*>(id(PdInpatient))->currentIndex(), -1);
            EXPECT_TRUE(field(d, PdSex)->text().isEmpty());
            type(d, PdSex, QStringLiteral("k"));
            type(d, PdOther, QString());
            press(Qt::Key_Return);
        });
    EXPECT_EQ(result, QDialog::Accepted);
    // An accepted dialog keeps 0 when nothing was chosen; the index -1 is not turned into another
    // status.
    EXPECT_EQ(p.inpatientStatus, 0);
    EXPECT_EQ(p.SEX, 2);
    EXPECT_EQ(p.OTHER, QStringLiteral("Gamle bemærkninger"));
    EXPECT_TRUE(remembered("Other").isEmpty());
}

// The person update of the library against a real database.
class PersonUpdate : public PersonDialogTest {
  protected:
    void SetUp() override
    {
        // This override replaces the one of the base class, so the clearing of messages and
        // settings has to be called by hand.
        PersonDialogTest::SetUp();
        db = TestDatabase::create(Engine::SQLite);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `db`
        // without checking it.
        ASSERT_TRUE(db);
        // The same person as storedPerson(). PASECDATA_COUNT stands only in the row, so a test can
        // see whether the update leaves columns alone that the dialog does not show.
        ASSERT_TRUE(db->exec("INSERT INTO PERSONALDATA (ID, NAME, SZID, SEX, AGE, TESTLEADER, "
                             "PDDATE, OTHER, PASECDATA_COUNT, EXTRA2) VALUES (12, 'Gammel Navn', "
                             "'Klinik Øst', 2, 41, 'Ida Leder', '2024-03-07', 'Gamle "
                             "bemærkninger', 3, 1)"));
        run = runOn(*db);
        run.person = storedPerson();
        takeMessages();
    }
    // The counterpart of open() that goes through editPerson(), so OK runs the real update on the
    // database instead of a counting lambda.
    int edit(const std::function<void(PersonDialog*)>& steps)
    {
        ModalDriver driver(
            QStringLiteral("personDialog"),
            [&](QWidget* w) { steps(static_cast<PersonDialog*>(w)); }, ModalDriver::DriverCloses);
        const int result = editPerson(run, nullptr);
        EXPECT_TRUE(driver.ran());
        return result;
    }
    // Declared before `run`, which is set up on it: members are destroyed in reverse order, so the
    // run state goes first.
    std::unique_ptr<TestDatabase> db;
    TestRunState run;
};

TEST_F(PersonUpdate, OkStoresThePersonRow)
{
    EXPECT_EQ(edit([&](PersonDialog* d) {
                  // The apostrophe would end a quoted SQL text early, so the name arrives whole
                  // only if the update handles it.
                  type(d, PdName, QStringLiteral("Ny O'Navn"));
                  type(d, PdSex, QStringLiteral("m"));
                  type(d, PdDate, QStringLiteral("28022010"));
                  press(Qt::Key_Return);
              }),
              QDialog::Accepted);
    EXPECT_EQ(db->scalar("SELECT NAME FROM PERSONALDATA WHERE ID = 12"),
              QStringLiteral("Ny O'Navn"));
    EXPECT_EQ(db->scalar("SELECT SEX FROM PERSONALDATA WHERE ID = 12"), QStringLiteral("1"));
    // The typed day, month, year order is stored as year-month-day.
    EXPECT_EQ(db->scalar("SELECT PDDATE FROM PERSONALDATA WHERE ID = 12"),
              QStringLiteral("2010-02-28"));
    // Still the inserted 3: the update does not touch the count.
    EXPECT_EQ(db->scalar("SELECT PASECDATA_COUNT FROM PERSONALDATA WHERE ID = 12"),
              QStringLiteral("3"));
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(PersonUpdate, ARefusedValueLeavesTheRowAndAFailedUpdateKeepsTheDialogOpen)
{
    // Set only at the end of the steps, so an ASSERT that leaves them early also fails the check
    // after the dialog.
    bool stayedOpen = false;
    EXPECT_EQ(edit([&](PersonDialog* d) {
                  type(d, PdName, QStringLiteral("Kun i hukommelsen"));
                  type(d, PdAge, QStringLiteral("1"));
                  press(Qt::Key_Return);
                  EXPECT_EQ(takeMessages().size(), 1);
                  // The database goes away before the next OK.
                  SQLDisconnect(db->dbc());
                  // A valid age is needed here: with "1" the OK would be refused by the checks and
                  // would not get as far as the update.
                  type(d, PdAge, QStringLiteral("50"));
                  press(Qt::Key_Return);
                  const QList<MessageRecord> boxes = takeMessages();
                  ASSERT_EQ(boxes.size(), 1);
                  EXPECT_FALSE(boxes[0].text.isEmpty());
                  stayedOpen = d->isVisible();
                  press(Qt::Key_Escape);
              }),
              QDialog::Rejected);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(run.person.NAME, QStringLiteral("Kun i hukommelsen"));
    // The checks fill the record before the update runs, so the new age stays in memory although
    // the database refused it.
    EXPECT_EQ(run.person.AGE, 50);
    EXPECT_EQ(remembered("Name"), QStringLiteral("Kun i hukommelsen"));
    // The row is unchanged after both attempts: the first stopped at the age check, the second
    // failed in the update.
    EXPECT_EQ(db->scalar("SELECT NAME FROM PERSONALDATA WHERE ID = 12"),
              QStringLiteral("Gammel Navn"));
}
