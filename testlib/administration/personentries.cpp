/*
 * Checks a person's typed texts against a table the caller supplies and copies what passes into
 * the record. take() walks the table in order: textOf() picks the text, apply() tests and stores
 * it, and valueName() gives the name it is remembered under. The first refusal ends the walk, so
 * the table's order decides both the message shown and how much has already been stored.
 */
#include "personentries.h"

#include "entries.h"

namespace personentries {

namespace {

const QString& textOf(const Texts& t, Entry entry)
{
    switch (entry) {
    case Entry::Name:
        return t.name;
    case Entry::Age:
        return t.age;
    case Entry::Sex:
        return t.sex;
    case Entry::Place:
        return t.place;
    case Entry::Leader:
        return t.leader;
    case Entry::Other:
        return t.other;
    case Entry::Date:
        break;
    }
    return t.date;
}

QString valueName(Entry entry)
{
    switch (entry) {
    case Entry::Name:
        return QStringLiteral("Name");
    case Entry::Age:
        return QStringLiteral("Age");
    case Entry::Sex:
        return QStringLiteral("Sex");
    case Entry::Place:
        return QStringLiteral("Sted");
    case Entry::Leader:
        return QStringLiteral("Testleader");
    case Entry::Other:
        return QStringLiteral("Other");
    case Entry::Date:
        break;
    }
    return QStringLiteral("TestDate");
}

// The person's text field of an entry that is taken as typed.
QString* textField(TestPersonRecord& p, Entry entry)
{
    switch (entry) {
    case Entry::Name:
        return &p.NAME;
    case Entry::Place:
        return &p.SZID;
    case Entry::Leader:
        return &p.TESTLEADER;
    case Entry::Other:
        return &p.OTHER;
    // Entries without a plain text field give null; Given then checks the text without storing it.
    default:
        return nullptr;
    }
}

// Applies one rule: false when the text is refused. What passes is taken into the person;
// `remembered` tells whether the text is then remembered.
bool apply(Rule rule, Entry entry, const QString& text, TestPersonRecord& p, bool& remembered)
{
    remembered = true;
    switch (rule) {
    case Rule::Given:
        if (text.isEmpty())
            return false;
        if (QString* field = textField(p, entry))
            *field = text;
        return true;
    case Rule::AgeTwoTo99: {
        const int age = DoLeadingNumber(text);
        if (age < 2 || age > 99)
            return false;
        p.AGE = age;
        return true;
    }
    case Rule::SexMOrK:
        // SEX is overwritten before the result is known, so a lower-case m, like an empty text,
        // leaves 0 behind.
        p.SEX = text == u"M" ? 1 : text == u"K" ? 2 : 0;
        return p.SEX != 0;
    case Rule::AnyRemarks:
        p.OTHER = text;
        remembered = !text.isEmpty();
        return true;
    case Rule::RemarksUnlessEmpty:
        if (!text.isEmpty())
            p.OTHER = text;
        remembered = !text.isEmpty();
        return true;
    case Rule::DateGiven:
        // Storing and remembering are left to ValidDate, so a date that has not been parsed is not
        // remembered.
        remembered = false;
        return !text.isEmpty();
    case Rule::ValidDate: {
        int day = 0, month = 0, year = 0;
        // Parsed into locals first, so a refused date leaves the person's old date whole.
        if (!DoParseTestDate(text, day, month, year))
            return false;
        p.testDay = day;
        p.testMonth = month;
        p.testYear = year;
        return true;
    }
    }
    return false;
}

} // namespace

Refusal take(std::span<const Check> checks, const Texts& texts, TestPersonRecord& person,
             const Remember& remember)
{
    for (const Check& c : checks) {
        const QString& text = textOf(texts, c.entry);
        bool remembered = false;
        if (!apply(c.rule, c.entry, text, person, remembered))
            return {c.message, c.field};
        // The text is remembered as typed, not as stored: an age typed 07 is kept as 07 while AGE
        // is 7.
        if (remembered)
            remember(valueName(c.entry), text);
    }
    return {};
}

} // namespace personentries
