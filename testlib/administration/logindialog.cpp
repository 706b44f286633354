/*
 * Runs a modal dialog that checks a user name and password against the stored login and, in a
 * second layout, replaces the password. Button clicks, Enter and Esc arrive at command, ok and
 * reject, where m_state decides whether they concern the login or the change. openLogin owns the
 * dialog for one exec and turns its result into 1 or 0, while the constructor, done and the
 * destructor keep loginOpen in the shared run state in step with it. An accepted login ends the
 * dialog; a changed password only leads back to the login layout, so the user still has to log in.
 */
#include "logindialog.h"

#include "dbfailure.h"
#include "qstrings.h"
#include "testrunwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Texts of the dialog in the library's string table.
enum LoginText : int {
    TxtCaption = 5100,     // "KESTRIN  Adgangskode-kontrol"
    TxtHeading = 5101,     // "Udfyld felterne med brugernavn og password"
    TxtUser = 5102,        // "Brugernavn:"
    TxtPassword = 5103,    // "Password:"
    TxtNewPassword = 5104, // "Nyt password:"
    TxtConfirm = 5105,     // "Bekræft nyt password:"
    TxtOk = 5106,          // "&OK"
    TxtCancel = 5107,      // "&Afbryd"
    TxtChange = 5108,      // "&Skift adgangskode"
};

// Applies to the user name, the current password and the new one: two characters are refused,
// three pass.
constexpr int kMinimumLength = 3;

QString controlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

// The used part of a typed secret, in a buffer of its own that is wiped when it goes, so
// that no copy of the password outlives the check.
class SecretText {
  public:
    explicit SecretText(const QLineEdit* field)
    {
        const QString typed = field->text(); // shares the field's own text
        // Ten typed characters give nine here. An empty field leaves m_text empty, and the
        // destructor then has nothing to wipe.
        const qsizetype used = qMin<qsizetype>(typed.size(), kLoginUsedLength);
        if (used > 0)
            m_text = QString(typed.constData(), used); // a fresh buffer
    }
    ~SecretText()
    {
        if (m_text.isEmpty())
            return;
        // Through a volatile pointer, so the writes are not left out before the free.
        volatile char16_t* p = reinterpret_cast<char16_t*>(m_text.data()); // not shared
        for (qsizetype i = 0; i < m_text.size(); ++i)
            p[i] = 0;
    }
    // A copy would share the text buffer, and data() in the destructor would then detach and wipe
    // a new buffer instead of the shared one.
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const QString& text() const { return m_text; }

  private:
    QString m_text;
};

// Cuts the user name as the passwords are cut, so the login read, the audit row and the password
// store all get the same text of at most nine characters.
QString usedText(const QLineEdit* field)
{
    return field->text().left(kLoginUsedLength);
}

} // namespace

// Stops at the first fault, user name before password. The empty test precedes the length test,
// since an empty text is also too short and would otherwise get that message.
EntryRefusal checkLoginEntries(const QString& user, const QString& password)
{
    if (user.isEmpty())
        return {884, CtlUser};
    if (user.size() < kMinimumLength)
        return {885, CtlUser};
    if (password.isEmpty())
        return {886, CtlPassword};
    if (password.size() < kMinimumLength)
        return {887, CtlPassword};
    return {};
}

// Only the first text's length is tested, as the confirmation has to equal it anyway. An empty new
// password is refused as too short.
EntryRefusal checkNewPassword(const QString& newPassword, const QString& confirmation)
{
    if (newPassword.size() < kMinimumLength)
        return {890, CtlConfirm};
    if (newPassword != confirmation)
        return {892, CtlNewPassword};
    return {};
}

LoginDialog::LoginDialog(TestRunState& run)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      m_run(run)
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(qStr(TxtCaption));
    const QFont font = controlFont();
    setFont(font);

    auto label = [&](int id, int text) {
        auto* l = new QLabel(qStr(text), this);
        l->setObjectName(controlName(id));
        l->setFont(font);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop); // static text starts at its top
        return l;
    };
    auto field = [&](int id) {
        auto* f = new QLineEdit(this);
        f->setObjectName(controlName(id));
        f->setFont(font);
        f->setMaxLength(kLoginFieldLength);
        return f;
    };
    auto button = [&](int id, int text) {
        auto* b = new QPushButton(qStr(text), this);
        b->setObjectName(controlName(id));
        b->setFont(font);
        // The id is captured by value because the click comes after button has returned.
        connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
        return b;
    };

    m_heading = label(CtlHeading, TxtHeading);
    m_userLabel = label(CtlUserLabel, TxtUser);
    m_user = field(CtlUser);
    m_passwordLabel = label(CtlPasswordLabel, TxtPassword);
    m_password = field(CtlPassword);
    m_newPasswordLabel = label(CtlNewPasswordLabel, TxtNewPassword);
    m_newPassword = field(CtlNewPassword);
    m_confirmLabel = label(CtlConfirmLabel, TxtConfirm);
    m_confirm = field(CtlConfirm);
    for (QLineEdit* secret : {m_password, m_newPassword, m_confirm})
        secret->setEchoMode(QLineEdit::Password);
    m_ok = button(CtlOk, TxtOk);
    m_ok->setDefault(true);
    m_cancel = button(CtlCancel, TxtCancel);
    m_change = button(CtlChange, TxtChange);

    QWidget::setTabOrder(m_user, m_password);
    QWidget::setTabOrder(m_password, m_newPassword);
    QWidget::setTabOrder(m_newPassword, m_confirm);
    QWidget::setTabOrder(m_confirm, m_ok);
    QWidget::setTabOrder(m_ok, m_cancel);
    QWidget::setTabOrder(m_cancel, m_change);

    m_heading->setGeometry(63, 33, 300, 25);
    m_userLabel->setGeometry(13, 68, 150, 25);
    m_user->setGeometry(170, 65, 200, 23);
    m_passwordLabel->setGeometry(13, 103, 150, 25);
    m_password->setGeometry(170, 100, 200, 23);
    m_newPasswordLabel->setGeometry(13, 168, 150, 25);
    m_newPassword->setGeometry(170, 165, 200, 23);
    m_confirmLabel->setGeometry(13, 203, 150, 25);
    m_confirm->setGeometry(170, 200, 200, 23);

    // While the dialog is open the run's keyboard filter stays idle.
    m_run.loginOpen = true;
    showLoginLayout();
}

LoginDialog::~LoginDialog()
{
    m_run.loginOpen = false;
}

int openLogin(TestRunState& run)
{
    int result = 0;
    {
        LoginDialog dialog(run); // sets the login-open flag
        result = dialog.exec() == 1 ? 1 : 0;
    }
    run.loginOpen = false;
    return result;
}

// The new-password branch of ok relies on getting a field back, so a check that names a further
// focus control needs a case here.
QWidget* LoginDialog::control(int id) const
{
    switch (id) {
    case CtlUser:
        return m_user;
    case CtlPassword:
        return m_password;
    case CtlNewPassword:
        return m_newPassword;
    case CtlConfirm:
        return m_confirm;
    default:
        return nullptr;
    }
}

void LoginDialog::placeCentred(int width, int height)
{
    // Stands in when no primary screen is reported: the 520 by 180 login layout then lands at x =
    // (800 - 520) / 2 = 140 and y = (600 - 180) / 2 = 210.
    QRect area(0, 0, 800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    setFixedSize(width, height);
    setGeometry(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
                width, height);
}

void LoginDialog::showLoginLayout()
{
    m_state = LoginState;
    for (QWidget* w :
         {static_cast<QWidget*>(m_newPasswordLabel), static_cast<QWidget*>(m_newPassword),
          static_cast<QWidget*>(m_confirmLabel), static_cast<QWidget*>(m_confirm)})
        w->hide();
    // Only the buttons move between the two layouts; labels and fields keep the places the
    // constructor gave them.
    m_ok->setGeometry(390, 23, 120, 23);
    m_cancel->setGeometry(390, 55, 120, 23);
    m_change->setGeometry(390, 100, 120, 23);
    m_change->show();
    placeCentred(520, 180);
    m_user->setFocus();
}

void LoginDialog::showChangeLayout()
{
    m_state = ChangeState;
    for (QWidget* w :
         {static_cast<QWidget*>(m_newPasswordLabel), static_cast<QWidget*>(m_newPassword),
          static_cast<QWidget*>(m_confirmLabel), static_cast<QWidget*>(m_confirm)})
        w->show();
    m_ok->setGeometry(400, 163, 110, 23);
    m_cancel->setGeometry(400, 195, 110, 23);
    m_change->hide();
    placeCentred(520, 270);
    m_user->setFocus();
}

void LoginDialog::command(int id)
{
    switch (id) {
    case CtlOk:
        ok();
        break;
    case CtlCancel:
        reject();
        break;
    case CtlChange:
        // The button is hidden in the change state, but command is a public slot, so the state is
        // tested as well and a second request does nothing.
        if (m_state == LoginState)
            showChangeLayout();
        break;
    default:
        break;
    }
}

// Closing the window also arrives here, as QDialog turns a close into reject. In the change state
// the dialog therefore stays open, and a second Esc is needed to end it with 0.
void LoginDialog::reject()
{
    if (m_state == ChangeState) {
        showLoginLayout(); // the fields keep their contents
        return;
    }
    done(0);
}

void LoginDialog::done(int result)
{
    m_run.loginOpen = false;
    for (QLineEdit* secret : {m_password, m_newPassword, m_confirm})
        secret->clear();
    QDialog::done(result);
}

void LoginDialog::refuse(const EntryRefusal& refusal)
{
    qMessage(this, refusal.message);
    if (QWidget* w = control(refusal.focus))
        w->setFocus();
}

// Both states begin with the same login check, so a password change also needs the current
// password. The paths part only after the stored login has matched.
void LoginDialog::ok()
{
    const QString user = usedText(m_user);
    const SecretText password(m_password);
    if (const EntryRefusal entries = checkLoginEntries(user, password.text()); entries.message) {
        refuse(entries);
        return;
    }

    bool upgrade = false;
    QWidget* const owner = runMessageOwner(m_run);
    // Code 9 puts the focus back on the user name and 8 on the password; in either case the dialog
    // stays open for another try.
    switch (showDbFailure(owner, readLogin(m_run, user, password.text(), &upgrade))) {
    case 1:
        break;
    case 9:
        refuse({888, CtlUser});
        return;
    case 8:
        refuse({889, CtlPassword});
        return;
    default:
        return; // a database failure, already reported
    }

    if (m_state == LoginState) {
        // A login that the audit trail cannot record does not stand.
        if (const DbResult logged = recordLoggedIn(m_run, user); logged.hasMessage) {
            showAuditRefusal(this, qStr(StrLoginNotRecorded), logged);
            m_password->clear();
            m_password->setFocus();
            return;
        }
        // A password stored in the older plain form (or hashed with weaker settings) is
        // replaced by a fresh hash now. The login stands even when that store fails; the
        // failure has been reported.
        if (upgrade)
            showDbFailure(owner, updatePassword(m_run, user, password.text()));
        done(1);
        return;
    }

    // The upgrade flag plays no part from here on, because a completed change stores a new
    // password anyway.
    const SecretText newPassword(m_newPassword);
    const SecretText confirmation(m_confirm);
    if (const EntryRefusal check = checkNewPassword(newPassword.text(), confirmation.text());
        check.message) {
        qMessage(this, check.message);
        m_newPassword->clear();
        m_confirm->clear();
        control(check.focus)->setFocus();
        return;
    }
    if (showDbFailure(owner, updatePassword(m_run, usedText(m_user), newPassword.text())) != 1)
        return; // reported
    qMessage(this, 891);
    m_password->clear();
    showLoginLayout();
    // Must follow showLoginLayout, which puts the focus on the user name.
    m_password->setFocus();
}
