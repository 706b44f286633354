#pragma once
// The registration's rules without a window: validation in its order, the test date, the
// remembered entries and the key filter of the fields "Alder" and "Køn".

#include "records.h"

#include <QString>
#include <functional>

// Control ids of the registration fields: their tab order and child-window slots.
enum RegistrationField : int {
    FieldName = 0,      // "Navn/ID"
    FieldAge = 1,       // "Alder"
    FieldSex = 2,       // "Køn"
    FieldPlace = 3,     // "Teststed"
    FieldInpatient = 4, // "Indlæggelse"
    FieldLeader = 5,    // "Testleder"
    FieldOther = 6,     // "I øvrigt"
    FieldDate = 7,      // "Testdato"
};
constexpr int kRegistrationFieldCount = 8;

// The texts of the seven edit fields.
struct RegistrationEntries {
    QString name, age, sex, place, leader, other, date;
};

// The outcome of a validation: the message and the field of the first failing check, or
// message 0 when every check passed.
struct ValidationResult {
    int messageId = 0;
    int field = -1;
    bool ok() const { return messageId == 0; }
};

// Writes one remembered entry (value name, text).
using RememberEntry = std::function<void(const QString& valueName, const QString& text)>;

// Checks the entries in order, fills the person's fields as each check passes and
// remembers the entries at that moment (so a later failure has already stored them).
ValidationResult validateRegistration(const RegistrationEntries& entries, TestPersonRecord& person,
                                      const RememberEntry& remember);

// The key of the current user's registry where the entries are remembered.
QString rememberedEntriesKey();
// Writes a remembered entry; a failure is told in a message box and the registration
// goes on.
void rememberEntry(const QString& valueName, const QString& text);
// The remembered "Name", "Age", "Sex", "Sted", "Testleader" and "Other" (empty where a
// value cannot be read); the date is not recalled.
RegistrationEntries recallEntries();

// The key filter: whether a key (a Qt key code) may reach the field "Alder" / "Køn".
bool ageKeyPasses(int key);
bool sexKeyPasses(int key);
