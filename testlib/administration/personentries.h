#pragma once
// The checks of a test person's typed particulars, shared by the program's registration
// screen and the library's particulars dialog. The two run the same rules in the same order
// and differ in their message numbers, their field ids and how they take empty remarks, so
// each caller gives its own table of (entry, rule, message, field). Pure logic: no window.

#include "records.h"

#include <QString>
#include <functional>
#include <span>

namespace personentries {

// The typed texts of a person's particulars.
struct Texts {
    QString name, age, sex, place, leader, other, date;
};

// What a check reads and, when it passes, takes into the person and remembers.
enum class Entry { Name, Age, Sex, Place, Leader, Other, Date };

enum class Rule {
    Given,              // the text is not empty; taken as it is
    AgeTwoTo99,         // its leading digits read as a number from 2 to 99
    SexMOrK,            // exactly "M" (man, 1) or "K" (woman, 2); SEX is 0 when refused
    AnyRemarks,         // always passes; taken as it is, remembered when not empty
    RemarksUnlessEmpty, // always passes; an empty text keeps the person's remarks
    DateGiven,          // the text is not empty (the next check reads it)
    ValidDate,          // a valid date typed as DDMMYYYY
};

struct Check {
    Entry entry;
    Rule rule;
    int message; // shown when the check fails
    int field;   // the caller's control that then gets the focus
};

// The first failing check: its message and field; message 0 when every check passed.
struct Refusal {
    int message = 0;
    int field = -1;
    bool ok() const { return message == 0; }
};

// Writes one remembered value (value name, text).
using Remember = std::function<void(const QString& valueName, const QString& text)>;

// Runs the checks in their order. Each entry that passes is taken into the person and
// remembered at that moment, so a later failure has already stored the earlier entries.
Refusal take(std::span<const Check> checks, const Texts& texts, TestPersonRecord& person,
             const Remember& remember);

} // namespace personentries
