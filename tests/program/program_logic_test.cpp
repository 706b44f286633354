// The program's rules without a window: the paragraph writer's line breaking, the
// registration's validation order and remembered entries, the test date, the key filter,
// the sort flag and the removal texts.
#include "appstate.h"
#include "earliertests.h"
#include "entries.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "paragraph.h"
#include "personentries.h"
#include "pstrings.h"
#include "registration.h"
#include "settings.h"
#include "startscreen.h"
#include "testenv.h"

#include <QDate>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every character 10 units wide.
int tenEach(const QString& run)
{
    // Blanks count like other characters, so "aaa bbb" measures 70 and the breaks below can be
    // worked out by hand.
    return static_cast<int>(run.size()) * 10;
}

// Turns the start and length of each line back into text, so blanks that the breaking leaves out
// are missing here too.
QStringList lines(const QString& text, int box)
{
    QStringList out;
    for (const ParagraphLine& l : breakParagraph(text, box, tenEach))
        out << text.mid(l.start, l.length);
    return out;
}

} // namespace

TEST(ParagraphWriter, BreaksLinesByItsOwnRule)
{
    struct Case {
        const char* text;
        int box;
        QStringList expected;
    };
    // With a box of 80, "aaa bbb" is 70 and fits, while "aaa bbb ccc" would be 110, so the line
    // breaks before "ccc". With 70, both "aaa bbb" and "bbb ccc" reach the box exactly and break;
    // "ddd" is the last word and joins "ccc" unmeasured. The same exception keeps "bbb ccc"
    // together in a box of 50 and "bbb  ccc" in one of 60.
    const Case cases[] = {
        // A line is filled while its width stays below the box.
        {"aaa bbb ccc ddd", 80, {"aaa bbb", "ccc ddd"}},
        // Width exactly the box does not fit: "aaa bbb" is 70.
        {"aaa bbb ccc ddd", 70, {"aaa", "bbb", "ccc ddd"}},
        // The last word is never measured: it joins the last line even when that line then
        // reaches far beyond the box.
        {"aaa bbb ccc averyveryverylongword", 80, {"aaa bbb", "ccc averyveryverylongword"}},
        // An over-long word that is not the last gets a line of its own.
        {"averyverylongword bbb ccc", 50, {"averyverylongword", "bbb ccc"}},
        // Leading, doubled and trailing blanks are not drawn.
        {"  aaa  bbb  ccc ", 60, {"aaa", "bbb  ccc"}},
        // One word, and an empty text: one line each.
        {"aaa", 10, {"aaa"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(QString::fromLatin1(c.text), c.box), c.expected) << c.text;
}

TEST(ParagraphWriter, AdvancesByTheMeasuredLineHeightPlusTwo)
{
    // The painter needs a device to draw on; the picture itself is not examined.
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter dc(&image);
    dc.setFont(QFont(QStringLiteral("Liberation Sans"), 12));
    const QFontMetrics fm(dc.font());
    // Taken from the painter's own font and not written as a number, so the test holds whatever
    // font the system puts in for the one named.
    const int step = fm.height() + 2;
    // The result is the height at which the next paragraph can start: the 40 passed in plus one
    // step for each line.
    EXPECT_EQ(DoParagraphOut(QStringLiteral("one line"), dc, 40, 10, 500), 40 + step);
    const QString text = QStringLiteral("word word word word word word word word word word");
    // Breaks at 100 because the drawing call below goes from 10 to 110. The last argument there is
    // the right edge, not the width.
    const auto count = breakParagraph(text, 100, [&fm](const QString& run) {
                           return fm.horizontalAdvance(run);
                       }).size();
    // Without several lines the final check would not show that each line adds a step.
    EXPECT_GT(count, 2);
    EXPECT_EQ(DoParagraphOut(text, dc, 40, 10, 110), 40 + static_cast<int>(count) * step);
}

TEST(StartScreen, NoticeCarriesBuildDateAndLibraryVersion)
{
    // The program's build date in the compiler's form ("Sep 30 2013"), whatever day the
    // program and this test were compiled on.
    const QString notice = noticeText();
    // Both ends are checked first, as the piece between them is then cut out by their lengths.
    ASSERT_TRUE(notice.startsWith(pStr(31)));
    ASSERT_TRUE(notice.endsWith(pStr(201)));
    const QString piece =
        notice.mid(pStr(31).size(), notice.size() - pStr(31).size() - pStr(201).size());
    // The day takes two places and is padded with a blank below 10, as in "Sep  3 2013", hence the
    // blank in the first set.
    const QRegularExpression form(QStringLiteral(
        "^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]\\d \\d{4}/11219\\. $"));
    EXPECT_TRUE(form.match(piece).hasMatch()) << piece.toStdString();
}

TEST(Launch, ScreenOf800By600IsEnough)
{
    // Both limits are inclusive and apply separately: one unit too few in either direction is
    // refused, however large the other side is.
    EXPECT_TRUE(screenLargeEnough(800, 600));
    EXPECT_TRUE(screenLargeEnough(1920, 1080));
    EXPECT_FALSE(screenLargeEnough(799, 600));
    EXPECT_FALSE(screenLargeEnough(800, 599));
    EXPECT_FALSE(screenLargeEnough(640, 480));
}

// Runs the validation on entries that pass, or on a copy with faults put in, and records what is
// remembered on the way. The person is kept between calls within a test, while the recorded list
// starts empty at each call.
class Registration : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The remembered entries live in the user's settings and would otherwise carry over from
        // one test to the next; waiting messages are emptied for the same reason.
        tessutil::openRegistryKey(rememberedEntriesKey(), false)->clear();
        tessutil::msgtest::takeMessages();
    }
    // Entries that pass each check. They are filled by position, so a new or moved member of
    // RegistrationEntries must be matched here. The date is a leap day, which a change of year
    // alone makes invalid.
    static RegistrationEntries complete()
    {
        return {QStringLiteral("P17"),        QStringLiteral("42"),  QStringLiteral("K"),
                QStringLiteral("Klinik Syd"), QStringLiteral("Lis"), QStringLiteral("henvist"),
                QStringLiteral("29022012")};
    }
    // Clears the list first, so its size counts just this call, and stores each entry as name=text
    // in the order it was reported.
    ValidationResult validate(const RegistrationEntries& e)
    {
        remembered.clear();
        return validateRegistration(e, person, [this](const QString& name, const QString& text) {
            remembered << name + u'=' + text;
        });
    }
    TestPersonRecord person;
    QStringList remembered;
};

TEST_F(Registration, ChecksInOrderAndRemembersEachFieldAsItPasses)
{
    // One fault and its outcome: the message, the field it points to, and how many entries had
    // been remembered by then.
    struct Case {
        const char* what;
        std::function<void(RegistrationEntries&)> spoil;
        int message, field;
        int rememberedBefore; // entries written before the failing check
    };
    // The last number follows from the order name, age, sex, place, leader, other, date. A bad
    // leader comes after four remembered entries, and a bad date after six, because "other" lies
    // between the two and is remembered when it has text.
    const Case cases[] = {
        {"empty name", [](auto& e) { e.name.clear(); }, 44, FieldName, 0},
        {"age 1", [](auto& e) { e.age = QStringLiteral("1"); }, 46, FieldAge, 1},
        {"empty age", [](auto& e) { e.age.clear(); }, 46, FieldAge, 1},
        {"age 100 cannot be typed, 0 is refused", [](auto& e) { e.age = QStringLiteral("0"); }, 46,
         FieldAge, 1},
        {"sex k lower case", [](auto& e) { e.sex = QStringLiteral("k"); }, 45, FieldSex, 2},
        {"sex X", [](auto& e) { e.sex = QStringLiteral("X"); }, 45, FieldSex, 2},
        {"empty place", [](auto& e) { e.place.clear(); }, 43, FieldPlace, 3},
        {"empty leader", [](auto& e) { e.leader.clear(); }, 49, FieldLeader, 4},
        {"empty date", [](auto& e) { e.date.clear(); }, 98, FieldDate, 6},
        {"bad date", [](auto& e) { e.date = QStringLiteral("29022013"); }, 99, FieldDate, 6},
        // Several faults: the first in the order wins.
        {"leader and name",
         [](auto& e) {
             e.leader.clear();
             e.name.clear();
         },
         44, FieldName, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that faults do not add up.
        RegistrationEntries e = complete();
        c.spoil(e);
        const ValidationResult r = validate(e);
        EXPECT_EQ(r.messageId, c.message) << c.what;
        EXPECT_EQ(r.field, c.field) << c.what;
        EXPECT_EQ(remembered.size(), c.rememberedBefore) << c.what;
    }
}

TEST_F(Registration, AcceptedEntriesFillThePerson)
{
    const ValidationResult r = validate(complete());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(person.NAME, u"P17");
    EXPECT_EQ(person.AGE, 42);
    EXPECT_EQ(person.SEX, 2);
    EXPECT_EQ(person.SZID, u"Klinik Syd");
    EXPECT_EQ(person.TESTLEADER, u"Lis");
    EXPECT_EQ(person.OTHER, u"henvist");
    EXPECT_EQ(person.testDay, 29);
    EXPECT_EQ(person.testMonth, 2);
    EXPECT_EQ(person.testYear, 2012);
    // Shows both the order and the names under which the entries are kept; place, leader and date
    // go by "Sted", "Testleader" and "TestDate".
    EXPECT_EQ(remembered, QStringList({"Name=P17", "Age=42", "Sex=K", "Sted=Klinik Syd",
                                       "Testleader=Lis", "Other=henvist", "TestDate=29022012"}));

    // An empty "I øvrigt" is accepted, stored empty and not remembered; M is a man; ages 2
    // and 99 pass.
    RegistrationEntries e = complete();
    e.other.clear();
    e.sex = QStringLiteral("M");
    e.age = QStringLiteral("2");
    ASSERT_TRUE(validate(e).ok());
    EXPECT_TRUE(person.OTHER.isEmpty());
    EXPECT_EQ(person.SEX, 1);
    EXPECT_EQ(person.AGE, 2);
    // The list is joined so that one search covers each remembered entry, whatever its position.
    EXPECT_FALSE(remembered.join(u',').contains(u"Other="));
    e.age = QStringLiteral("99");
    ASSERT_TRUE(validate(e).ok());
    EXPECT_EQ(person.AGE, 99);
}

TEST_F(Registration, RegistryKeepsTheFieldsThatPassedBeforeALaterFailure)
{
    // Uses the real rememberEntry in place of the recording one, so the entries go through the
    // user's settings and are read back from there.
    RegistrationEntries e = complete();
    e.leader.clear();
    const ValidationResult r = validateRegistration(e, person, &rememberEntry);
    EXPECT_EQ(r.messageId, 49);
    const RegistrationEntries back = recallEntries();
    EXPECT_EQ(back.name, u"P17");
    EXPECT_EQ(back.age, u"42");
    EXPECT_EQ(back.sex, u"K");
    EXPECT_EQ(back.place, u"Klinik Syd");
    EXPECT_TRUE(back.leader.isEmpty());
    // The entry was filled with "henvist", but the check stopped at the leader before reaching it.
    // An empty result therefore shows that nothing after the failure is written.
    EXPECT_TRUE(back.other.isEmpty());
    // The validation only hands back a message number; showing it is left to the caller.
    EXPECT_TRUE(tessutil::msgtest::takeMessages().isEmpty());
}

// The entries remembered for the next registration keep a U+FEFF (byte-order mark), at the
// start of a text too.
TEST_F(Registration, RememberedEntriesKeepAByteOrderMark)
{
    RegistrationEntries e = complete();
    e.name = QStringLiteral("\uFEFFP17");
    // A mark on its own is still a text of one character, so it must not be treated as empty,
    // which would leave it unremembered.
    e.other = QStringLiteral("\uFEFF");
    ASSERT_TRUE(validateRegistration(e, person, &rememberEntry).ok());
    const RegistrationEntries back = recallEntries();
    EXPECT_EQ(back.name, e.name);
    EXPECT_EQ(back.other, e.other);
}

// Each rule of the shared checks of a person's particulars: what it accepts, what it takes
// into the person and whether it remembers the text.
TEST(PersonEntries, EachRuleAcceptsTakesAndRemembers)
{
    using personentries::Entry;
    using personentries::Rule;
    // One rule applied to one text. Accepted and remembered are separate, because a text can pass
    // without being written to the settings.
    struct Case {
        Entry entry;
        Rule rule;
        const char* text;
        bool accepted;
        bool remembered;
        std::function<bool(const TestPersonRecord&)> taken; // the person after the check
    };
    // Matches the values each person is given before the check. They differ from what the rules
    // would store, so a rule that writes despite refusing is caught.
    const auto untouched = [](const TestPersonRecord& p) {
        return p.NAME == u"før" && p.AGE == 7 && p.SEX == 1 && p.OTHER == u"gammel" &&
               p.testYear == 1999;
    };
    // The rules differ in what they leave behind. A refused age, name or date changes nothing,
    // while a refused sex sets SEX to 0. An empty remark is accepted by both remark rules, but
    // AnyRemarks clears the old text and RemarksUnlessEmpty keeps "gammel". DateGiven accepts even
    // "x", as it looks only for some text and neither stores nor remembers it; ValidDate does
    // both.
    const Case cases[] = {
        {Entry::Name, Rule::Given, "P17", true, true, [](auto& p) { return p.NAME == u"P17"; }},
        {Entry::Name, Rule::Given, "", false, false, untouched},
        {Entry::Place, Rule::Given, "Syd", true, true, [](auto& p) { return p.SZID == u"Syd"; }},
        {Entry::Leader, Rule::Given, "Lis", true, true,
         [](auto& p) { return p.TESTLEADER == u"Lis"; }},
        {Entry::Age, Rule::AgeTwoTo99, "2", true, true, [](auto& p) { return p.AGE == 2; }},
        {Entry::Age, Rule::AgeTwoTo99, "99", true, true, [](auto& p) { return p.AGE == 99; }},
        {Entry::Age, Rule::AgeTwoTo99, "1", false, false, untouched},
        {Entry::Age, Rule::AgeTwoTo99, "100", false, false, untouched},
        {Entry::Age, Rule::AgeTwoTo99, "", false, false, untouched},
        {Entry::Sex, Rule::SexMOrK, "M", true, true, [](auto& p) { return p.SEX == 1; }},
        {Entry::Sex, Rule::SexMOrK, "K", true, true, [](auto& p) { return p.SEX == 2; }},
        {Entry::Sex, Rule::SexMOrK, "k", false, false, [](auto& p) { return p.SEX == 0; }},
        {Entry::Sex, Rule::SexMOrK, "X", false, false, [](auto& p) { return p.SEX == 0; }},
        {Entry::Other, Rule::AnyRemarks, "ny", true, true,
         [](auto& p) { return p.OTHER == u"ny"; }},
        {Entry::Other, Rule::AnyRemarks, "", true, false,
         [](auto& p) { return p.OTHER.isEmpty(); }},
        {Entry::Other, Rule::RemarksUnlessEmpty, "ny", true, true,
         [](auto& p) { return p.OTHER == u"ny"; }},
        {Entry::Other, Rule::RemarksUnlessEmpty, "", true, false, untouched},
        {Entry::Date, Rule::DateGiven, "", false, false, untouched},
        {Entry::Date, Rule::DateGiven, "x", true, false, untouched},
        {Entry::Date, Rule::ValidDate, "29022012", true, true,
         [](auto& p) { return p.testDay == 29 && p.testMonth == 2 && p.testYear == 2012; }},
        {Entry::Date, Rule::ValidDate, "29022013", false, false, untouched},
    };
    for (const Case& c : cases) {
        // A new person for each case, so that what one rule stored cannot make the next case pass.
        TestPersonRecord person;
        person.NAME = QStringLiteral("før");
        person.AGE = 7;
        person.SEX = 1;
        person.OTHER = QStringLiteral("gammel");
        person.testYear = 1999;
        const QString text = QString::fromUtf8(c.text);
        // The same text goes into all seven entries, so the case's Entry alone decides which one
        // is read and no choice of position is needed here.
        personentries::Texts texts{text, text, text, text, text, text, text};
        // 77 and 5 are the message and field to report on refusal. They are not tied to the rule,
        // so getting them back shows that they come from the check itself.
        const personentries::Check check[] = {{c.entry, c.rule, 77, 5}};
        QStringList remembered;
        const personentries::Refusal r = personentries::take(
            check, texts, person,
            [&](const QString& name, const QString& value) { remembered << name + u'=' + value; });
        const std::string what = std::to_string(int(c.rule)) + " '" + c.text + "'";
        EXPECT_EQ(r.ok(), c.accepted) << what;
        if (!c.accepted) {
            EXPECT_EQ(r.message, 77) << what;
            EXPECT_EQ(r.field, 5) << what;
        }
        EXPECT_EQ(remembered.size(), c.remembered ? 1 : 0) << what;
        EXPECT_TRUE(c.taken(person)) << what;
    }
}

// The entries' value names in the user's settings, shared with the particulars dialog.
TEST(PersonEntries, EachEntryIsRememberedUnderItsName)
{
    using personentries::Entry;
    using personentries::Rule;
    // Eight checks for seven entries. The date is checked twice, first that it is given and then
    // that it is valid, so each fault can have its own message. Only the second remembers it,
    // which is why seven lines come out below. The remarks have message 0, as their rule refuses
    // neither text nor an empty entry.
    const personentries::Check checks[] = {
        {Entry::Name, Rule::Given, 1, 0},     {Entry::Age, Rule::AgeTwoTo99, 2, 1},
        {Entry::Sex, Rule::SexMOrK, 3, 2},    {Entry::Place, Rule::Given, 4, 3},
        {Entry::Leader, Rule::Given, 5, 5},   {Entry::Other, Rule::AnyRemarks, 0, 6},
        {Entry::Date, Rule::DateGiven, 6, 7}, {Entry::Date, Rule::ValidDate, 7, 7},
    };
    TestPersonRecord person;
    QStringList remembered;
    // The order is name, age, sex, place, leader, other, date, which is also the order in which
    // the checks above take them.
    const personentries::Texts texts{
        QStringLiteral("a"), QStringLiteral("42"), QStringLiteral("K"),       QStringLiteral("b"),
        QStringLiteral("c"), QStringLiteral("d"),  QStringLiteral("01012013")};
    ASSERT_TRUE(personentries::take(checks, texts, person, [&](const QString& n, const QString& v) {
                    remembered << n + u'=' + v;
                }).ok());
    EXPECT_EQ(remembered, QStringList({"Name=a", "Age=42", "Sex=K", "Sted=b", "Testleader=c",
                                       "Other=d", "TestDate=01012013"}));
}

TEST(TestDate, ReadsDDMMYYYY)
{
    struct Case {
        const char* text;
        bool ok;
        int day, month, year;
    };
    // The February dates cover the leap year rule: 2012 is divisible by 4 and 2000 by 400, so both
    // have a 29th; 1900 is divisible by 100 but not by 400, so it has none. A date of seven
    // characters is refused and not read as if a leading zero were missing.
    const Case cases[] = {
        {"29022012", true, 29, 2, 2012},
        {"29022013", false, 0, 0, 0},
        {"29022000", true, 29, 2, 2000},
        {"29021900", false, 0, 0, 0},
        {"3122013", false, 0, 0, 0},     // seven characters
        {"010120131", true, 1, 1, 2013}, // the ninth character is ignored
        {"31122013", true, 31, 12, 2013},
        {"31042013", false, 0, 0, 0},
        {"00012013", false, 0, 0, 0},
        {"01132013", false, 0, 0, 0},
        {"0101201x", false, 0, 0, 0}, // not eight digits
        {"01 12013", false, 0, 0, 0},
        {"11000999", false, 0, 0, 0}, // year below 1000
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int d = 0, m = 0, y = 0;
        EXPECT_EQ(DoParseTestDate(QString::fromLatin1(c.text), d, m, y), c.ok) << c.text;
        // The parts are compared only for an accepted date; what a refused one leaves in them is
        // not laid down here.
        if (c.ok) {
            EXPECT_EQ(d, c.day) << c.text;
            EXPECT_EQ(m, c.month) << c.text;
            EXPECT_EQ(y, c.year) << c.text;
        }
    }
}

TEST(RegistrationRules, AgeIsItsLeadingDigits)
{
    // A leading blank is skipped and reading stops at the first character that is no digit. A text
    // without leading digits gives 0, which is below 2, so the age check refuses it just like an
    // empty field.
    EXPECT_EQ(DoLeadingNumber(QStringLiteral("42")), 42);
    EXPECT_EQ(DoLeadingNumber(QStringLiteral(" 7")), 7);
    EXPECT_EQ(DoLeadingNumber(QStringLiteral("4 ")), 4);
    EXPECT_EQ(DoLeadingNumber(QStringLiteral("")), 0);
    EXPECT_EQ(DoLeadingNumber(QStringLiteral("x5")), 0);
}

TEST(RegistrationRules, KeyFilterOfAgeAndSex)
{
    // Relies on Qt numbering the digit keys in one unbroken row. Digits belong in the age field
    // and must not reach the sex field.
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) {
        EXPECT_TRUE(ageKeyPasses(k));
        EXPECT_FALSE(sexKeyPasses(k));
    }
    // Keys that edit, move or leave the field must pass both filters, or a user could not correct
    // an entry or get to the next one.
    for (int k : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Tab,
                  Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Shift, Qt::Key_Alt,
                  Qt::Key_Home, Qt::Key_End, Qt::Key_Space}) {
        EXPECT_TRUE(ageKeyPasses(k)) << k;
        EXPECT_TRUE(sexKeyPasses(k)) << k;
    }
    // A key code is the same for "k" and "K", so the filter cannot tell them apart; the validation
    // is what refuses the lower case letter.
    EXPECT_TRUE(sexKeyPasses(Qt::Key_K));
    EXPECT_TRUE(sexKeyPasses(Qt::Key_M));
    // Covers ordinary and Danish letters, punctuation and a function key: nothing that either
    // field could use.
    for (int k : {Qt::Key_A, Qt::Key_X, Qt::Key_S, Qt::Key_AE, Qt::Key_Ooblique, Qt::Key_Aring,
                  Qt::Key_Minus, Qt::Key_Comma, Qt::Key_Period, Qt::Key_Exclam, Qt::Key_F1}) {
        EXPECT_FALSE(ageKeyPasses(k)) << k;
        EXPECT_FALSE(sexKeyPasses(k)) << k;
    }
    // K is right for the sex field alone, so the two filters cannot share one list of letters.
    EXPECT_FALSE(ageKeyPasses(Qt::Key_K));
}

TEST(EarlierTests, SortFlagFlipsOnEveryHeaderClick)
{
    // Starts with a column other than those clicked. Both values are passed by reference and
    // carried from call to call, so the flag goes from true to false, true and false again.
    int column = 9;
    bool descending = true;
    // "Alder" once: ascending; again: descending; then "Navn/ID": ascending.
    nextSortState(4, column, descending);
    EXPECT_EQ(column, 4);
    EXPECT_FALSE(descending);
    nextSortState(4, column, descending);
    EXPECT_TRUE(descending);
    nextSortState(0, column, descending);
    EXPECT_EQ(column, 0);
    EXPECT_FALSE(descending);
}

TEST(EarlierTests, NameIsFollowedDirectlyByTheGenitiveS)
{
    // The text places the "s" right after the name, with neither blank nor apostrophe: "P17" gives
    // "P17s".
    EXPECT_EQ(personMessage(39, QStringLiteral("P17")),
              QStringLiteral("Er du sikker på at du vil fjerne P17s testresultat fra databasen? "
                             "Ændringen er definitiv."));
    EXPECT_EQ(personMessage(40, QStringLiteral("P17")),
              QStringLiteral("Testpersonen P17s data er fjernet fra databasen."));
    // A name with format characters is put in as it is.
    EXPECT_EQ(personMessage(40, QStringLiteral("%s %1 100%")),
              QStringLiteral("Testpersonen %s %1 100%s data er fjernet fra databasen."));
}

TEST(Program, ResetPersonGivesTodayAndStatusOne)
{
    // The person belongs to the application and is shared, so it is filled with other values
    // first; otherwise the reset could pass without doing anything.
    app().currentPerson.NAME = QStringLiteral("x");
    app().currentPerson.ID = 5;
    app().currentPerson.inpatientStatus = 3;
    // Holds the date still while the object lives, so the test does not depend on the day it runs.
    // Day 7 and month 3 differ, so swapping them would show.
    const FixedToday today(QDate(2030, 3, 7));
    DoResetPerson(app().currentPerson);
    const TestPersonRecord& p = app().currentPerson;
    EXPECT_EQ(p.ID, 0);
    EXPECT_TRUE(p.NAME.isEmpty());
    // The status goes back to 1 and not to 0 like the ID, so clearing the whole record to zero
    // would not be enough.
    EXPECT_EQ(p.inpatientStatus, 1);
    EXPECT_EQ(p.testDay, 7);
    EXPECT_EQ(p.testMonth, 3);
    EXPECT_EQ(p.testYear, 2030);
}
