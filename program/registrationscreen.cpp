// The new-test registration screen: eight fields, "&Afbryd" and "&Fortsæt >>".
#include "appstate.h"
#include "commands.h"
#include "fonts.h"
#include "messagebox.h"
#include "paragraph.h"
#include "pstrings.h"
#include "registration.h"
#include "scoringform.h"
#include "screens.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

// Position and limit of each field; the label string and the edit limit.
struct FieldSpec {
    int labelId;
    int x, y, width, height;
    int maxLength;
};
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

QWidget* field(int id)
{
    return app().childWindows[static_cast<size_t>(id)];
}
QLineEdit* edit(int id)
{
    return qobject_cast<QLineEdit*>(field(id));
}
QString editText(int id)
{
    return edit(id) ? edit(id)->text() : QString();
}

void selectFieldText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
}

// An edit field whose whole text is selected whenever it gains the focus.
class FieldEdit : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        selectAll();
    }
};

// Field navigation: Tab and Enter move to the next field (with Shift to the previous),
// Enter in "I øvrigt" then continues the registration.
class FieldNavigation : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Return && k != Qt::Key_Enter)
            return false;
        const int id = watched->property("fieldId").toInt();
        const bool back = k == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        const int next = back ? (id + kRegistrationFieldCount - 1) % kRegistrationFieldCount
                              : (id + 1) % kRegistrationFieldCount;
        if (QWidget* w = field(next)) {
            w->setFocus(Qt::TabFocusReason);
            selectFieldText(w);
        }
        if (id == FieldOther && (k == Qt::Key_Return || k == Qt::Key_Enter))
            QMetaObject::invokeMethod(app().mainWindow, "command", Qt::DirectConnection,
                                      Q_ARG(int, CmdButton91), Q_ARG(int, 0));
        return true;
    }
};

// The keyboard filter of the screen: "Alder" takes digits and control keys, "Køn" the
// letters K and M and control keys; any other key is swallowed with a warning beep, on
// its press and on its release.
class AgeSexKeyFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        if (app().currentScreen != RegistrationScreen)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != field(FieldAge) && focus != field(FieldSex)))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool passes =
            focus == field(FieldAge) ? ageKeyPasses(key->key()) : sexKeyPasses(key->key());
        if (passes)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // The key goes to the field as a key press (and is swallowed there), not to
            // an accelerator.
            event->accept();
            return true;
        }
        if (!key->isAutoRepeat() || type == QEvent::KeyPress) {
            ProgramState& a = app();
            a.systemBeep = true;
            QApplication::beep();
            ++a.warningBeeps;
            a.systemBeep = false;
        }
        return true;
    }
};

QPointer<AgeSexKeyFilter> g_keyFilter;
FieldNavigation* g_navigation = nullptr;

void showFields(bool visible)
{
    for (int id = 0; id < kRegistrationFieldCount; ++id)
        if (QWidget* w = field(id))
            w->setVisible(visible);
    if (QPushButton* b = sharedButton(CmdButton90))
        b->setVisible(visible);
    if (QPushButton* b = sharedButton(CmdButton91))
        b->setVisible(visible);
}

RegistrationEntries readEntries()
{
    RegistrationEntries e;
    e.name = editText(FieldName);
    e.age = editText(FieldAge);
    e.sex = editText(FieldSex);
    e.place = editText(FieldPlace);
    e.leader = editText(FieldLeader);
    e.other = editText(FieldOther);
    e.date = editText(FieldDate);
    return e;
}

void fillRecalledEntries()
{
    const RegistrationEntries e = recallEntries();
    const std::pair<int, QString> values[] = {{FieldName, e.name},     {FieldPlace, e.place},
                                              {FieldSex, e.sex},       {FieldAge, e.age},
                                              {FieldLeader, e.leader}, {FieldOther, e.other}};
    for (const auto& [id, text] : values)
        if (QLineEdit* w = edit(id))
            w->setText(text);
}

void cancelRegistration()
{
    DoResetPerson();
    leaveRegistrationScreen();
    // The test library's lock of the system keys is off.
    QGuiApplication::instance()->setProperty("screenSaverRunning", false);
    setupStartScreen();
}

void continueRegistration()
{
    ProgramState& a = app();
    const ValidationResult v = validateRegistration(readEntries(), a.currentPerson, &rememberEntry);
    if (!v.ok()) {
        pMessage(a.mainWindow, v.messageId, tessutil::MsgIconWarning);
        if (QWidget* w = field(v.field))
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
    int choice = 0;
    const int confirmed = scoringFormDialog(a.mainWindow, choice);
    reactivateMainWindow();
    if (confirmed == 0)
        return;
    QWidget* window = a.mainWindow;
    if (choice == 1) {
        // The main window becomes the backdrop of the on-screen run.
        showFields(false);
        a.registrationVisible = false;
        invalidateMainWindow();
        coverScreenWithMainWindow();
    }
    const int result = a.testRunEntry(window, nullptr, choice, 0, &a.currentPerson,
                                      a.connection.env, a.connection.dbc);
    reactivateMainWindow();
    if (result != 0) {
        a.registrationVisible = true;
        leaveRegistrationScreen();
        setupEarlierTestsScreen();
        return;
    }
    if (choice == 1) {
        a.registrationVisible = true;
        invalidateMainWindow();
        centreMainWindow();
        showFields(true);
    }
}

} // namespace

void setupRegistrationScreen()
{
    ProgramState& a = app();
    QWidget* window = a.mainWindow;
    a.currentScreen = RegistrationScreen;
    if (!g_navigation)
        g_navigation = new FieldNavigation(qApp);

    // 1. to 3. The fields, their contents, limits and font.
    for (int id = 0; id < kRegistrationFieldCount; ++id) {
        const FieldSpec& f = kFields[id];
        QWidget* w;
        if (id == FieldInpatient) {
            auto* list = new QComboBox(window);
            list->addItems({pStr(301), pStr(302), pStr(303)});
            list->setMaxVisibleItems(3);
            const int status = a.currentPerson.inpatientStatus;
            list->setCurrentIndex(status >= 1 && status <= 3 ? status - 1 : 0);
            QObject::connect(list, &QComboBox::currentIndexChanged, window, [window] {
                QMetaObject::invokeMethod(window, "command", Qt::DirectConnection,
                                          Q_ARG(int, FieldInpatient), Q_ARG(int, 1));
            });
            w = list;
        } else {
            auto* e = new FieldEdit(window);
            e->setMaxLength(f.maxLength);
            if (id == FieldDate)
                e->setText(QString::asprintf("%02d%02d%04d", a.currentPerson.testDay,
                                             a.currentPerson.testMonth, a.currentPerson.testYear));
            if (id == FieldSex) {
                // Upper case, as typed or pasted.
                QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& text) {
                    const QString upper = text.toUpper();
                    if (upper != text) {
                        const int cursor = e->cursorPosition();
                        e->setText(upper);
                        e->setCursorPosition(cursor);
                    }
                });
            }
            w = e;
        }
        w->setObjectName(QStringLiteral("id%1").arg(id));
        w->setProperty("fieldId", id);
        w->setGeometry(f.x, f.y, f.width, f.height);
        w->setFont(a.interfaceFont);
        // 4. Field navigation.
        w->installEventFilter(g_navigation);
        w->show();
        a.childWindows[static_cast<size_t>(id)] = w;
    }
    // 5. The buttons.
    placeButton(CmdButton90, 70, 290, 505, 100, 40);
    placeButton(CmdButton91, 95, 410, 505, 100, 40);
    // 6. Focus on "Navn/ID".
    field(FieldName)->setFocus(Qt::OtherFocusReason);
    invalidateMainWindow();
    // 7. No system warning beep while the screen exists.
    a.systemBeep = false;
    // 8. The keyboard filter.
    if (!g_keyFilter) {
        g_keyFilter = new AgeSexKeyFilter(qApp);
        qApp->installEventFilter(g_keyFilter);
    }
}

void leaveRegistrationScreen()
{
    ProgramState& a = app();
    a.systemBeep = true;
    destroyChildWindows();
    if (QPushButton* b = sharedButton(CmdButton90))
        b->hide();
    if (QPushButton* b = sharedButton(CmdButton91))
        b->hide();
    if (g_keyFilter) {
        qApp->removeEventFilter(g_keyFilter);
        g_keyFilter->deleteLater();
        g_keyFilter = nullptr;
    }
}

void paintRegistrationScreen(QPainter& dc)
{
    DoPaintBands(dc, 475);
    dc.save();
    dc.setPen(Qt::black);
    dc.setFont(tessutil::createFont(QStringLiteral("Arial"), 20, 700));
    textAt(dc, 240, 85, pStr(26));
    dc.restore();
    dc.setPen(Qt::black);
    for (const FieldSpec& f : kFields)
        textAt(dc, 235, f.y + 5, pStr(f.labelId), true);
    textAt(dc, 315, 345, pStr(5000));
    textAt(dc, 265, 195, pStr(25));
}

void registrationCommand(int id, int notification)
{
    switch (id) {
    case FieldInpatient:
        if (notification == 1)
            if (auto* list = qobject_cast<QComboBox*>(field(FieldInpatient)))
                app().currentPerson.inpatientStatus = list->currentIndex() + 1;
        break;
    case CmdButton90:
    case CmdCancel:
    case CmdEscape:
        cancelRegistration();
        break;
    case CmdButton91:
    case CmdContinueB:
    case CmdAltF:
        continueRegistration();
        break;
    case CmdAltS:
        fillRecalledEntries();
        break;
    default:
        break;
    }
}
