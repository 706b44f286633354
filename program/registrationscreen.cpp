/*
 * Shows the registration fields, gathers what the user enters and starts the test run with it. The
 * fields exist only between enter() and leave(), and other code reaches them through field(),
 * which gives null outside that span. Keys typed in a field pass the event filters, while buttons
 * and accelerators arrive as ids in command(). Continuing leads from validation through the
 * scoring-form dialog to runTest, and then to the earlier-tests screen or back to these fields.
 * The person record belongs to the context and is filled along the way, so cancelling has to reset
 * it.
 */
#include "registrationscreen.h"

#include "commands.h"
#include "fonts.h"
#include "messagebox.h"
#include "paragraph.h"
#include "pstrings.h"
#include "scoringform.h"
#include "sharedbuttons.h"
#include "systembeep.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

// Position and limit of each field; the label string and the edit limit.
struct FieldSpec {
    int labelId;
    int x, y, width, height;
    int maxLength;
};
// Indexed by field id, so the rows must stay in the order of RegistrationField. The 0 limit of
// "Indlæggelse" is not applied, because that field is a combo box.
constexpr FieldSpec kFields[kRegistrationFieldCount] = {
    {17, 240, 130, 400, 25, 49}, // "Navn/ID"
    {20, 240, 160, 25, 25, 2},   // "Alder"
    {19, 240, 190, 20, 25, 1},   // "Køn"
    {18, 240, 220, 400, 25, 49}, // "Teststed"
    {23, 240, 250, 400, 25, 0},  // "Indlæggelse"
    {21, 240, 280, 400, 25, 49}, // "Testleder"
    {22, 240, 310, 400, 25, 49}, // "I øvrigt"
    {24, 240, 340, 70, 25, 10},  // "Testdato"
};

// An edit field whose whole text is selected whenever it gains the focus.
class FieldEdit : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // The base class does its own cursor and selection work on focus, so the selection is made
        // after it.
        QLineEdit::focusInEvent(event);
        selectAll();
    }
};

} // namespace

// Field navigation: Tab and Enter move to the next field (with Shift to the previous),
// Enter in "I øvrigt" then continues the registration.
class FieldNavigation : public QObject {
  public:
    explicit FieldNavigation(RegistrationScreen* screen) : QObject(screen), m_screen(screen) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (k != Qt::Key_Tab && k != Qt::Key_Backtab && !enter)
            return false;
        const int id = watched->property("fieldId").toInt();
        // Shift+Tab arrives as Key_Backtab, but Shift+Enter keeps its key code and shows only in
        // the modifiers.
        const bool back = k == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        // Adding the count before subtracting keeps the operand from going negative: back from 0
        // gives 7 % 8 = 7, and forward from 7 gives 8 % 8 = 0.
        const int next = back ? (id + kRegistrationFieldCount - 1) % kRegistrationFieldCount
                              : (id + 1) % kRegistrationFieldCount;
        if (QWidget* w = m_screen->field(next)) {
            w->setFocus(Qt::TabFocusReason);
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->selectAll();
        }
        // This comes after the focus move, because a failed validation sets the focus to the
        // failing field and the move would otherwise override it.
        if (id == FieldOther && enter)
            m_screen->command(CmdButton91);
        // The key is consumed, or Qt's own Tab handling would move the focus a second time.
        return true;
    }

  private:
    RegistrationScreen* m_screen;
};

// The key filter of "Alder" and "Køn": "Alder" takes digits and control keys, "Køn" the
// letters K and M and control keys; any other key is swallowed with a warning beep, on its
// press and on its release.
class AgeSexKeyFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The filter is installed on two fields only, so a field that is not "Alder" is "Køn".
        const bool age = watched->property("fieldId").toInt() == FieldAge;
        if (age ? ageKeyPasses(key->key()) : sexKeyPasses(key->key()))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // The key goes to the field as a key press (and is swallowed there), not to
            // an accelerator.
            event->accept();
            return true;
        }
        // A refused tap beeps on press and on release. A held key beeps on each repeated press,
        // but its repeated releases stay silent until the real one.
        if (!key->isAutoRepeat() || type == QEvent::KeyPress)
            warningBeep();
        return true;
    }
};

// Both filters are children of the screen and are made once, then installed on the new fields at
// each enter().
RegistrationScreen::RegistrationScreen(SharedButtons& buttons, const ScreenContext& context,
                                       QWidget* parent)
    : Screen(buttons, context, parent), m_navigation(new FieldNavigation(this)),
      m_keyFilter(new AgeSexKeyFilter(this))
{
    setObjectName(QStringLiteral("registrationScreen"));
}

QWidget* RegistrationScreen::field(int id) const
{
    // The range is tested before the cast, since -1, the default of ValidationResult::field, would
    // become a huge index.
    return id >= 0 && id < kRegistrationFieldCount ? m_fields[static_cast<size_t>(id)] : nullptr;
}

void RegistrationScreen::createFields()
{
    const TestPersonRecord& person = *context().person;
    for (int id = 0; id < kRegistrationFieldCount; ++id) {
        const FieldSpec& f = kFields[id];
        QWidget* w;
        if (id == FieldInpatient) {
            auto* list = new QComboBox(this);
            list->addItems({pStr(301), pStr(302), pStr(303)});
            list->setMaxVisibleItems(3);
            const int status = person.inpatientStatus;
            // Status 1 to 3 selects index 0 to 2; any other value shows the first item.
            list->setCurrentIndex(status >= 1 && status <= 3 ? status - 1 : 0);
            // Connected after the initial selection, so set-up itself writes nothing to the
            // record. Picking index 1 later stores status 2 at once, which is why this field is
            // absent from RegistrationEntries.
            connect(list, &QComboBox::currentIndexChanged, this,
                    [this](int index) { context().person->inpatientStatus = index + 1; });
            w = list;
        } else {
            auto* e = new FieldEdit(this);
            e->setMaxLength(f.maxLength);
            // Day, month and year without separators: 5 March 2024 is shown as 05032024.
            if (id == FieldDate)
                e->setText(QString::asprintf("%02d%02d%04d", person.testDay, person.testMonth,
                                             person.testYear));
            if (id == FieldSex) {
                // Upper case, as typed or pasted.
                connect(e, &QLineEdit::textChanged, e, [e](const QString& text) {
                    const QString upper = text.toUpper();
                    // setText emits textChanged again; the second pass finds the text already in
                    // upper case and stops. The cursor is put back because setText moves it to the
                    // end.
                    if (upper != text) {
                        const int cursor = e->cursorPosition();
                        e->setText(upper);
                        e->setCursorPosition(cursor);
                    }
                });
            }
            if (id == FieldAge || id == FieldSex)
                e->installEventFilter(m_keyFilter);
            w = e;
        }
        w->setObjectName(QStringLiteral("id%1").arg(id));
        // Both filters identify the field by this property; without it toInt() gives 0 and the
        // field would count as "Navn/ID".
        w->setProperty("fieldId", id);
        w->setGeometry(f.x, f.y, f.width, f.height);
        w->setFont(context().interfaceFont);
        // Qt asks the filter installed last first, so navigation takes Tab and Enter presses
        // before the key filter sees them.
        w->installEventFilter(m_navigation);
        // Needed because a child added to a parent that is already visible stays hidden until
        // shown.
        w->show();
        m_fields[static_cast<size_t>(id)] = w;
    }
}

void RegistrationScreen::enter()
{
    // 1. to 4. The fields, their contents, limits, font and navigation.
    createFields();
    // 5. The buttons.
    buttons().place(CmdButton90, 70, 290, 505, 100, 40);
    buttons().place(CmdButton91, 95, 410, 505, 100, 40);
    // 6. Focus on "Navn/ID".
    field(FieldName)->setFocus(Qt::OtherFocusReason);
    update();
    // 7. No system warning beep while the screen is current; the key filter (8.) acts on
    // its fields.
    setSystemBeep(false);
}

void RegistrationScreen::leave()
{
    setSystemBeep(true);
    // The command that led here may come from a key in one of these fields, and destroyControl
    // deletes later. Clearing the pointer makes field() return null at once.
    for (auto& f : m_fields) {
        destroyControl(f);
        f = nullptr;
    }
    buttons().setShown(CmdButton90, false);
    buttons().setShown(CmdButton91, false);
}

void RegistrationScreen::paintEvent(QPaintEvent*)
{
    if (!m_visible)
        return;
    QPainter dc(this);
    dc.setFont(font());
    DoPaintBands(dc, 475);
    dc.save();
    dc.setPen(Qt::black);
    dc.setFont(tessutil::createFont(QStringLiteral("Arial"), 20, 700));
    textAt(dc, 240, 85, pStr(26));
    dc.restore();
    dc.setPen(Qt::black);
    // Each label follows its row's y, so moving a field in the table moves its label too.
    for (const FieldSpec& f : kFields)
        textAt(dc, 235, f.y + 5, pStr(f.labelId), true);
    // These two texts stand 5 pixels right of "Testdato" (240 + 70 + 5) and "Køn" (240 + 20 + 5).
    // Their positions are fixed here and must be changed along with the table.
    textAt(dc, 315, 345, pStr(5000));
    textAt(dc, 265, 195, pStr(25));
}

void RegistrationScreen::showFields(bool visible)
{
    for (const auto& f : m_fields)
        if (f)
            f->setVisible(visible);
    buttons().setShown(CmdButton90, visible);
    buttons().setShown(CmdButton91, visible);
}

RegistrationEntries RegistrationScreen::readEntries() const
{
    const auto text = [this](int id) {
        auto* e = qobject_cast<QLineEdit*>(field(id));
        return e ? e->text() : QString();
    };
    // Must follow the member order of RegistrationEntries, as the values are assigned by position.
    return {text(FieldName),   text(FieldAge),   text(FieldSex), text(FieldPlace),
            text(FieldLeader), text(FieldOther), text(FieldDate)};
}

void RegistrationScreen::fillRecalledEntries()
{
    const RegistrationEntries e = recallEntries();
    const std::pair<int, QString> values[] = {{FieldName, e.name},     {FieldPlace, e.place},
                                              {FieldSex, e.sex},       {FieldAge, e.age},
                                              {FieldLeader, e.leader}, {FieldOther, e.other}};
    // This replaces what is already typed, and an empty remembered value clears its field. setText
    // keeps to the field's limit, and "Køn" is upper-cased by its own handler.
    for (const auto& [id, text] : values)
        if (auto* w = qobject_cast<QLineEdit*>(field(id)))
            w->setText(text);
}

void RegistrationScreen::cancel()
{
    // Entries that passed a check and the "Indlæggelse" choice may already be in the shared
    // record.
    DoResetPerson(*context().person);
    // The test library's lock of the system keys is off.
    QGuiApplication::instance()->setProperty("screenSaverRunning", false);
    emit screenWanted(ScreenId::Start);
}

int RegistrationScreen::runTest(int choice)
{
    QWidget* mainWindow = window();
    // Only choice 1 alters the main window. continueRegistration undoes it, since what follows
    // depends on the result.
    if (choice == 1) {
        // The main window becomes the backdrop of the on-screen run.
        showFields(false);
        m_visible = false;
        update();
        coverScreenWith(mainWindow, context().screenSize);
    }
    const DbConnection& c = *context().connection;
    const int result =
        (*context().testRunEntry)(mainWindow, nullptr, choice, 0, context().person, c.env, c.dbc);
    reactivateWindow(mainWindow);
    return result;
}

void RegistrationScreen::continueRegistration()
{
    const ValidationResult v =
        validateRegistration(readEntries(), *context().person, &rememberEntry);
    if (!v.ok()) {
        // The message is modal, so the focus is set once it has closed.
        pMessage(window(), v.messageId, tessutil::MsgIconWarning);
        if (QWidget* w = field(v.field))
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
    int choice = 0;
    const int confirmed = scoringFormDialog(window(), context().interfaceFont, choice);
    reactivateWindow(window());
    if (confirmed == 0)
        return;
    const int result = runTest(choice);
    if (result != 0) {
        // enter() does not set m_visible, so it is restored here or the screen would stay
        // unpainted on its next use.
        m_visible = true;
        emit screenWanted(ScreenId::EarlierTests);
        return;
    }
    // A paper run left the window and fields as they were, so only an on-screen run needs them
    // restored.
    if (choice == 1) {
        m_visible = true;
        update();
        centreWindow(window(), context().screenSize);
        showFields(true);
    }
}

void RegistrationScreen::command(int id)
{
    switch (id) {
    case CmdButton90:
    case CmdCancel:
    case CmdEscape:
        cancel();
        break;
    case CmdButton91:
    case CmdContinueB:
    case CmdAltF:
        continueRegistration();
        break;
    case CmdAltS:
        fillRecalledEntries();
        break;
    // The main window hands over every command while this screen is current, so ids without a
    // meaning here are ignored.
    default:
        break;
    }
}
