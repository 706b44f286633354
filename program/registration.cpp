/*
 * Checks the registration texts into a person record, keeps entries in the user's registry between
 * registrations, and judges single keys for two fields. Validation is table driven, and its
 * outcome names a message and the field that needs attention. rememberEntry and recall use the
 * same registry key, so what is stored in one registration can be offered in a later one. The key
 * filters first translate Qt key codes to virtual-key codes, where plain range tests are enough.
 */
#include "registration.h"

#include "messagebox.h"
#include "personentries.h"
#include "pstrings.h"
#include "settings.h"
#include "tessutil.h"
#include "utf8text.h"

#include <QApplication>

ValidationResult validateRegistration(const RegistrationEntries& e, TestPersonRecord& p,
                                      const RememberEntry& remember)
{
    using personentries::Entry;
    using personentries::Rule;
    // Row order decides which message the user sees first when several entries are wrong. The date
    // has two rows so that each rule has its own message. The remarks row carries message 0, which
    // ok() reads as passed, so its rule must accept every text.
    static constexpr personentries::Check kChecks[] = {
        {Entry::Name, Rule::Given, 44, FieldName},
        {Entry::Age, Rule::AgeTwoTo99, 46, FieldAge},
        {Entry::Sex, Rule::SexMOrK, 45, FieldSex},
        {Entry::Place, Rule::Given, 43, FieldPlace},
        {Entry::Leader, Rule::Given, 49, FieldLeader},
        {Entry::Other, Rule::AnyRemarks, 0, FieldOther},
        {Entry::Date, Rule::DateGiven, 98, FieldDate},
        {Entry::Date, Rule::ValidDate, 99, FieldDate},
    };
    // The texts go in by position and are all QStrings, so swapping two would still compile.
    const personentries::Refusal r = personentries::take(
        kChecks, {e.name, e.age, e.sex, e.place, e.leader, e.other, e.date}, p, remember);
    return {r.message, r.field};
}

QString rememberedEntriesKey()
{
    return QStringLiteral("SOFTWARE\\Tarnvale Rizurez\\KESTRIN");
}

void rememberEntry(const QString& valueName, const QString& text)
{
    const int written = tessutil::writeUserValue(rememberedEntriesKey(), valueName, text);
    if (written == tessutil::KeyNotWritable)
        pMessage(QApplication::activeWindow(), 5001);
    else if (written == tessutil::ValueNotWritten)
        pMessage(QApplication::activeWindow(), 5002);
}

static QString recall(const char* valueName)
{
    // Zeroed, so a read that writes nothing gives an empty text.
    char buffer[128] = {};
    cDoGetRegistryValue_Ex(rememberedEntriesKey().toUtf8().constData(), valueName, buffer);
    return tessutil::textFromUtf8(buffer);
}

RegistrationEntries recallEntries()
{
    RegistrationEntries e;
    e.name = recall("Name");
    e.place = recall("Sted");
    e.sex = recall("Sex");
    e.age = recall("Age");
    e.leader = recall("Testleader");
    e.other = recall("Other");
    return e;
}

// The classic virtual-key code of a key; 0xFF for keys that have none below 0x70.
static int virtualKey(int key)
{
    // Qt gives digits and capital letters the same codes as the virtual keys, so these need no
    // table.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key; // 0x30 .. 0x39
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // 0x41 .. 0x5A
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Clear:
        return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Select:
        return 0x29;
    case Qt::Key_Printer:
        return 0x2A;
    case Qt::Key_Execute:
        return 0x2B;
    case Qt::Key_Print:
        return 0x2C;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Help:
        return 0x2F;
    // 0xFF lies above the limits of both filters, so an unmapped key is refused in either field.
    default:
        return 0xFF; // punctuation, national letters, function keys ...
    }
}

bool ageKeyPasses(int key)
{
    // One bound is enough, because virtualKey returns nothing from 0x3A to 0x40: 7 is 0x37 and
    // passes, A is 0x41 and fails.
    return virtualKey(key) <= 0x39;
}

bool sexKeyPasses(int key)
{
    // K is 0x4B and M is 0x4D in either case, since key codes ignore Shift for letters. The bound
    // 0x2F keeps the control keys but shuts out the digits from 0x30.
    const int vk = virtualKey(key);
    return vk == 0x4B || vk == 0x4D || vk <= 0x2F;
}
