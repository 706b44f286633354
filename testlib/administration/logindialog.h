#pragma once
// The test leader's login dialog (resource 196) with its password-change state. The dialog
// checks the entries, logs in against SEC on the run's connection and stores a changed
// password; DoPwd_Velq and the test-run window open it through openLogin. Every control's
// object name is "id<control id>", the dialog's "loginDialog".

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
struct TestRunState;

// Control ids of the dialog.
enum LoginControl : int {
    CtlOk = 1,
    CtlCancel = 2,
    CtlUser = 1043,
    CtlPassword = 1045,
    CtlHeading = 1046,
    CtlUserLabel = 1047,
    CtlPasswordLabel = 1048,
    CtlChange = 1073,
    CtlNewPassword = 1074,
    CtlConfirm = 1075,
    CtlNewPasswordLabel = 1076,
    CtlConfirmLabel = 1077,
};

// Each field accepts 10 typed characters, of which the first 9 are used.
constexpr int kLoginFieldLength = 10;
constexpr int kLoginUsedLength = 9;

// A refused entry: the message number and the control that gets the focus. Message 0
// means the entries pass.
struct EntryRefusal {
    int message = 0;
    int focus = 0;
};

// The checks of the user name and the password before the login read (messages 884-887).
EntryRefusal checkLoginEntries(const QString& user, const QString& password);
// The checks of a new password and its confirmation (messages 890 and 892).
EntryRefusal checkNewPassword(const QString& newPassword, const QString& confirmation);

class LoginDialog : public QDialog {
    Q_OBJECT
  public:
    enum State { LoginState, ChangeState };

    // Opens in the login state and sets the run's login-open flag.
    explicit LoginDialog(TestRunState& run);
    ~LoginDialog() override;

    State state() const { return m_state; }

  public slots:
    // A control's command: 1 OK, 2 Afbryd, 1073 Skift adgangskode.
    void command(int id);
    // Afbryd and Esc: back to the login layout in the change state, else the end with 0.
    void reject() override;
    // Ends the dialog: clears the login-open flag and the password fields.
    void done(int result) override;

  private:
    void ok();
    void refuse(const EntryRefusal& refusal);
    void showLoginLayout();
    void showChangeLayout();
    void placeCentred(int width, int height);
    QWidget* control(int id) const;

    TestRunState& m_run;
    State m_state = LoginState;
    QLabel* m_heading = nullptr;
    QLabel* m_userLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLabel* m_newPasswordLabel = nullptr;
    QLabel* m_confirmLabel = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_change = nullptr;
};

// The login for the run, modal: 1 for a successful login, 0 when the user cancelled. The
// run's login-open flag is set while the dialog is open.
int openLogin(TestRunState& run);
