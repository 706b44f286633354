// The login dialog opened as DoPwd_Velq and the test-run window open it, and driven with
// keys and clicks, against real databases of both engines.
#include "datastore.h"
#include "kestrin_q.h"
#include "keyfilter.h"
#include "logindialog.h"
#include "messagebox.h"
#include "modal.h"
#include "passwordhash.h"
#include "qstrings.h"
#include "testenv.h"
#include "testrunfixture.h"
#include "testrunwindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sodium.h>

using tessutil::MessageRecord;
using tessutil::msgtest::takeMessages;

namespace {

QString name(int id)
{
    return QStringLiteral("id%1").arg(id);
}

// What the tests do with the open dialog, as a user would: keys and clicks.
struct Driver {
    QPointer<LoginDialog> dialog;

    QWidget* control(int id) const
    {
        return dialog->findChild<QWidget*>(name(id), Qt::FindDirectChildrenOnly);
    }
    QLineEdit* field(int id) const { return qobject_cast<QLineEdit*>(control(id)); }

    // Clicks into the field, selects what it holds and types over it.
    void type(int id, const QString& text) const
    {
        QLineEdit* f = field(id);
        QTest::mouseClick(f, Qt::LeftButton);
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(f, Qt::Key_Delete);
        else
            QTest::keyClicks(f, text);
    }
    void click(int id) const { QTest::mouseClick(control(id), Qt::LeftButton); }
    // A key pressed where the focus is.
    void key(Qt::Key k) const
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : dialog.data(), k);
    }
    // Types the user name and the password and presses Enter.
    void login(const QString& user, const QString& password) const
    {
        type(CtlUser, user);
        type(CtlPassword, password);
        key(Qt::Key_Return);
    }
    int focusId() const
    {
        const QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().mid(2).toInt() : -1;
    }
    bool open() const { return dialog && dialog->isVisible(); }
    QString text(int id) const { return field(id)->text(); }
};

// Opens the login for the run as the export and the test-run window open it, and runs the
// steps inside its modal loop. A dialog that the steps leave open is closed (and the test
// fails).
int runLogin(TestRunState& run, const std::function<void(Driver&)>& steps)
{
    ModalDriver login(QStringLiteral("loginDialog"), [&](QWidget* w) {
        Driver d{qobject_cast<LoginDialog*>(w)};
        ASSERT_TRUE(d.dialog);
        EXPECT_TRUE(run.loginOpen);
        steps(d);
    });
    const int result = openLogin(run);
    EXPECT_TRUE(login.ran()) << "no login dialog";
    return result;
}

// Expects exactly one message box: the text of string `id`, owned by the dialog.
void expectMessage(int id, const char* where)
{
    const QList<MessageRecord> boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1) << where;
    EXPECT_EQ(boxes[0].text, qStr(id)) << where << ": " << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].caption, QStringLiteral("KESTRIN")) << where;
    EXPECT_EQ(boxes[0].owner, QStringLiteral("loginDialog")) << where;
    EXPECT_EQ(boxes[0].style, 0) << where;
}

QByteArray weakHash(const char* password)
{
    char out[crypto_pwhash_STRBYTES] = {};
    EXPECT_EQ(crypto_pwhash_str(out, password, strlen(password), crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    return QByteArray(out);
}

} // namespace

class Login : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override
    {
        ASSERT_GE(sodium_init(), 0);
        MAKE_TEST_DATABASE_OR_SKIP(db, GetParam());
        session = runOn(*db);
        // Synthetic accounts: hashed, older plain, empty, NULL, non-ASCII, 9 characters.
        addAccount("anna", passwordhash::hash(QStringLiteral("hemmelig")));
        addAccount("o'hara", "Plain9");
        addAccount("tom", "");
        addAccount("Søren", passwordhash::hash(QStringLiteral("kød\"på'")));
        addAccount("testleder", passwordhash::hash(QStringLiteral("abcdefghi")));
        addAccount("bob", passwordhash::hash(QStringLiteral("abc")));
        ASSERT_TRUE(db->exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('nul', NULL)"));
        takeMessages();
    }

    void addAccount(const QString& user, const QByteArray& stored)
    {
        QString quotedUser = user;
        quotedUser.replace(u'\'', QStringLiteral("''"));
        ASSERT_TRUE(
            db->exec(QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES ('%1', '%2')")
                         .arg(quotedUser, QString::fromUtf8(stored))));
    }
    QByteArray stored(const QString& user)
    {
        QString quotedUser = user;
        quotedUser.replace(u'\'', QStringLiteral("''"));
        return db
            ->scalar(QStringLiteral("SELECT PASSWORD FROM SEC WHERE USERID = '%1'").arg(quotedUser))
            .toUtf8();
    }
    int run(const std::function<void(Driver&)>& steps) { return runLogin(session, steps); }

    std::unique_ptr<TestDatabase> db;
    TestRunState session; // the run the dialog serves
};

// Every refusal of the login state, in one open dialog: the message and the field that
// gets the focus; the dialog stays open after each and Esc then ends it with 0.
TEST_P(Login, RefusalsShowTheirMessageAndFocusTheirField)
{
    struct Case {
        const char* user;
        const char* password;
        int message;
        int focus;
    } cases[] = {
        {"", "hemmelig", 884, CtlUser},
        {"an", "hemmelig", 885, CtlUser},
        {"æø", "hemmelig", 885, CtlUser},
        {"anna", "", 886, CtlPassword},
        {"anna", "he", 887, CtlPassword},
        {"ingen", "hemmelig", 888, CtlUser},
        {"ann", "hemmelig", 888, CtlUser},
        {"anna' OR '1'='1", "x' OR '1'='1", 888, CtlUser},
        {"æøå", "æøåæøå", 888, CtlUser},
        {"anna", "Hemmelig", 889, CtlPassword},
        {"anna", "hemmelig' OR '1'='1", 889, CtlPassword},
        {"o'hara", "plain9", 889, CtlPassword},
        {"o'hara", "Plain", 889, CtlPassword},
        {"tom", "abc", 889, CtlPassword},
        {"nul", "abc", 889, CtlPassword},
        {"Søren", "kød\"på", 889, CtlPassword},
        {"bob", "ab", 887, CtlPassword},
    };
    const int result = run([&](Driver& d) {
        for (const Case& c : cases) {
            const std::string where = std::string(c.user) + " / " + c.password;
            d.login(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
            expectMessage(c.message, where.c_str());
            EXPECT_EQ(d.focusId(), c.focus) << where;
            ASSERT_TRUE(d.open()) << where;
        }
        d.key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(session.loginOpen);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("o'hara")), "Plain9"); // refused logins change nothing
}

// A disabled test leader is refused as a wrong password is, whatever the password typed, so
// that a name cannot be probed; enabled again, the leader logs in, and the login is noted as
// the account's last. A database of the earlier version, without the column, refuses no one
// for it.
TEST_P(Login, ADisabledLeaderIsRefusedAsAWrongPassword)
{
    ASSERT_TRUE(db->exec("UPDATE SEC SET ACTIVE = 0 WHERE USERID = 'anna'"));
    int result = run([&](Driver& d) {
        for (const char* password : {"hemmelig", "forkert"}) {
            d.login(QStringLiteral("anna"), QString::fromLatin1(password));
            expectMessage(889, password);
            EXPECT_EQ(d.focusId(), CtlPassword) << password;
            ASSERT_TRUE(d.open()) << password;
        }
        ASSERT_TRUE(db->exec("UPDATE SEC SET ACTIVE = 1 WHERE USERID = 'anna'"));
        d.login(QStringLiteral("anna"), QStringLiteral("hemmelig"));
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(db->scalar("SELECT LASTLOGIN FROM SEC WHERE USERID = 'anna'")
                    .startsWith(QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate)));
    EXPECT_EQ(db->scalar("SELECT LASTLOGIN FROM SEC WHERE USERID = 'bob'"), QString());

    for (const char* column : {"ACTIVE", "LASTLOGIN"})
        ASSERT_TRUE(
            db->exec(QStringLiteral("ALTER TABLE SEC DROP COLUMN %1").arg(QLatin1String(column))));
    result = run([&](Driver& d) { d.login(QStringLiteral("anna"), QStringLiteral("hemmelig")); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(takeMessages().isEmpty());
}

// The export opens the same dialog on the program's handles: a login there succeeds, and a
// cancelled one gives 0.
TEST_P(Login, TheExportLogsInOnTheProgramsConnection)
{
    for (const auto& [typed, expected] : {std::pair{"hemmelig", 1}, std::pair{"", 0}}) {
        const char* const password = typed;
        ModalDriver driver(QStringLiteral("loginDialog"), [&](QWidget* w) {
            Driver d{qobject_cast<LoginDialog*>(w)};
            ASSERT_TRUE(d.dialog);
            if (*password)
                d.login(QStringLiteral("anna"), QString::fromUtf8(password));
            else
                d.key(Qt::Key_Escape);
        });
        EXPECT_EQ(DoPwd_Velq(db->env(), db->dbc()), expected) << password;
        EXPECT_TRUE(driver.ran());
    }
    EXPECT_TRUE(takeMessages().isEmpty());
}

// Successful logins end the dialog with 1; an older plain password and a hash made with
// weaker settings are replaced by a fresh hash, which then logs in as well.
TEST_P(Login, SuccessfulLoginsAndTheUpgradeOfTheStoredForm)
{
    addAccount("svag", weakHash("svagkode"));
    struct Case {
        const char* user;     // as typed
        const char* password; // as typed
        const char* account;  // the SEC row
        bool upgraded;
    } cases[] = {
        {"anna", "hemmelig", "anna", false},
        {"bob", "abc", "bob", false},
        {"Søren", "kød\"på'", "Søren", false},
        // Ten typed characters: the first nine log in.
        {"testlederX", "abcdefghiX", "testleder", false},
        {"o'hara", "Plain9", "o'hara", true},
        {"svag", "svagkode", "svag", true},
    };
    for (const Case& c : cases) {
        const QString account = QString::fromUtf8(c.account);
        const QByteArray before = stored(account);
        const int result = run([&](Driver& d) {
            d.type(CtlUser, QString::fromUtf8(c.user));
            d.type(CtlPassword, QString::fromUtf8(c.password));
            d.click(CtlOk);
        });
        EXPECT_EQ(result, 1) << c.user;
        EXPECT_TRUE(takeMessages().isEmpty()) << c.user;
        EXPECT_FALSE(session.loginOpen);
        const QByteArray after = stored(account);
        EXPECT_TRUE(passwordhash::isHashedForm(after)) << c.user;
        EXPECT_EQ(after != before, c.upgraded) << c.user;
        EXPECT_FALSE(passwordhash::needsRehash(after)) << c.user;
    }
    // The replaced forms still log their owners in, and only with the right password.
    for (const char* user : {"o'hara", "svag"}) {
        const QString password =
            QString::fromUtf8(user == std::string("svag") ? "svagkode" : "Plain9");
        EXPECT_EQ(run([&](Driver& d) { d.login(QString::fromUtf8(user), password); }), 1) << user;
        EXPECT_TRUE(passwordhash::matches(stored(QString::fromUtf8(user)), password));
        EXPECT_FALSE(passwordhash::matches(stored(QString::fromUtf8(user)), password + u'x'));
    }
}

// The whole change: refused new passwords, a stored change (from an older plain password,
// for a user name with a quote, with ten typed characters of which nine are stored), then
// the old password refused and the new one logging in.
TEST_P(Login, PasswordChangeStoresTheHashedFormOfTheNewPassword)
{
    const int result = run([&](Driver& d) {
        d.type(CtlUser, QStringLiteral("o'hara"));
        d.click(CtlChange);
        ASSERT_EQ(d.dialog->state(), LoginDialog::ChangeState);
        EXPECT_EQ(d.focusId(), CtlUser);

        // The login is checked first, with its own messages.
        d.type(CtlPassword, QStringLiteral("plain9"));
        d.type(CtlNewPassword, QStringLiteral("nyKode789X"));
        d.type(CtlConfirm, QStringLiteral("nyKode789X"));
        d.key(Qt::Key_Return);
        expectMessage(889, "wrong old password");
        EXPECT_EQ(d.focusId(), CtlPassword);

        // A new password of two characters: 890, both emptied, focus in the confirmation.
        d.type(CtlPassword, QStringLiteral("Plain9"));
        d.type(CtlNewPassword, QStringLiteral("ab"));
        d.type(CtlConfirm, QStringLiteral("ab"));
        d.click(CtlOk);
        expectMessage(890, "short new password");
        EXPECT_EQ(d.text(CtlNewPassword), QString());
        EXPECT_EQ(d.text(CtlConfirm), QString());
        EXPECT_EQ(d.focusId(), CtlConfirm);

        // An empty new password is too short as well.
        d.click(CtlOk);
        expectMessage(890, "empty new password");

        // Confirmation differs: 892, both emptied, focus in the new password.
        d.type(CtlNewPassword, QStringLiteral("nyKode789"));
        d.type(CtlConfirm, QStringLiteral("nykode789"));
        d.click(CtlOk);
        expectMessage(892, "confirmation differs");
        EXPECT_EQ(d.text(CtlNewPassword), QString());
        EXPECT_EQ(d.text(CtlConfirm), QString());
        EXPECT_EQ(d.focusId(), CtlNewPassword);
        EXPECT_EQ(stored(QStringLiteral("o'hara")), "Plain9");

        // Ten typed characters differing only in the tenth: the nine used ones agree.
        d.type(CtlNewPassword, QStringLiteral("nyKode789X"));
        d.type(CtlConfirm, QStringLiteral("nyKode789Y"));
        d.click(CtlOk);
        expectMessage(891, "stored");
        EXPECT_EQ(d.dialog->state(), LoginDialog::LoginState);
        EXPECT_TRUE(d.open());
        EXPECT_EQ(d.text(CtlPassword), QString());
        EXPECT_EQ(d.text(CtlUser), QStringLiteral("o'hara"));
        EXPECT_EQ(d.focusId(), CtlPassword);
        EXPECT_FALSE(d.control(CtlNewPassword)->isVisible());

        // The change did not log in; the old password is refused now.
        QTest::keyClicks(d.field(CtlPassword), QStringLiteral("Plain9"));
        d.key(Qt::Key_Return);
        expectMessage(889, "old password after the change");
        EXPECT_EQ(d.focusId(), CtlPassword);
        d.type(CtlPassword, QStringLiteral("nyKode789"));
        d.key(Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(takeMessages().isEmpty());
    const QByteArray after = stored(QStringLiteral("o'hara"));
    EXPECT_TRUE(after.startsWith("$argon2id$")) << after.constData();
    EXPECT_TRUE(passwordhash::matches(after, QStringLiteral("nyKode789")));
    EXPECT_FALSE(passwordhash::matches(after, QStringLiteral("nyKode789X")));

    // A non-ASCII new password with quotes for a hashed account, then logging in with it.
    EXPECT_EQ(run([&](Driver& d) {
                  d.click(CtlChange);
                  d.type(CtlUser, QStringLiteral("anna"));
                  d.type(CtlPassword, QStringLiteral("hemmelig"));
                  d.type(CtlNewPassword, QStringLiteral("æø'å\"1"));
                  d.type(CtlConfirm, QStringLiteral("æø'å\"1"));
                  d.click(CtlOk);
                  expectMessage(891, "non-ASCII new password");
                  d.login(QStringLiteral("anna"), QStringLiteral("hemmelig"));
                  expectMessage(889, "old password");
                  d.login(QStringLiteral("anna"), QStringLiteral("æø'å\"1"));
              }),
              1);
}

// Database failures: the error box with the driver's text, no further message, and the
// dialog stays open in its state. A failing store of the re-hashed form does not undo a
// correct login.
TEST_P(Login, DatabaseFailuresLeaveTheDialogOpen)
{
    const char* blockUpdates =
        GetParam() == Engine::SQLite
            ? "CREATE TRIGGER SEC_LOCKED BEFORE UPDATE ON SEC BEGIN "
              "SELECT RAISE(ABORT, 'SEC er skrivebeskyttet'); END"
            : "CREATE FUNCTION sec_locked() RETURNS trigger AS $$ BEGIN "
              "RAISE EXCEPTION 'SEC er skrivebeskyttet'; END $$ LANGUAGE plpgsql";
    ASSERT_TRUE(db->exec(blockUpdates));
    if (GetParam() == Engine::PostgreSQL) {
        ASSERT_TRUE(db->exec("CREATE TRIGGER sec_locked BEFORE UPDATE ON SEC FOR EACH ROW "
                             "EXECUTE FUNCTION sec_locked()"));
    }

    auto expectDbError = [](const char* where) {
        const QList<MessageRecord> boxes = takeMessages();
        ASSERT_EQ(boxes.size(), 1) << where;
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("skrivebeskyttet")))
            << where << ": " << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].caption, QStringLiteral("KESTRIN"));
    };

    // The change cannot be stored: reported, and the dialog stays in the change state.
    EXPECT_EQ(run([&](Driver& d) {
                  d.click(CtlChange);
                  d.type(CtlUser, QStringLiteral("anna"));
                  d.type(CtlPassword, QStringLiteral("hemmelig"));
                  d.type(CtlNewPassword, QStringLiteral("nyKode"));
                  d.type(CtlConfirm, QStringLiteral("nyKode"));
                  d.click(CtlOk);
                  expectDbError("change");
                  EXPECT_EQ(d.dialog->state(), LoginDialog::ChangeState);
                  EXPECT_TRUE(d.open());
                  d.key(Qt::Key_Escape);
                  d.key(Qt::Key_Escape);
              }),
              0);
    EXPECT_TRUE(passwordhash::matches(stored(QStringLiteral("anna")), QStringLiteral("hemmelig")));

    // The re-hash of a plain password cannot be stored: reported, the login stands.
    EXPECT_EQ(run([&](Driver& d) { d.login(QStringLiteral("o'hara"), QStringLiteral("Plain9")); }),
              1);
    expectDbError("upgrade");
    EXPECT_EQ(stored(QStringLiteral("o'hara")), "Plain9");

    // The login read itself fails: the driver's message only, the dialog stays open.
    ASSERT_TRUE(db->exec("DROP TABLE SEC"));
    EXPECT_EQ(run([&](Driver& d) {
                  d.login(QStringLiteral("anna"), QStringLiteral("hemmelig"));
                  const QList<MessageRecord> boxes = takeMessages();
                  ASSERT_EQ(boxes.size(), 1);
                  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("SEC"), Qt::CaseInsensitive))
                      << boxes[0].text.toStdString();
                  EXPECT_TRUE(d.open());
                  EXPECT_EQ(d.dialog->state(), LoginDialog::LoginState);
                  d.key(Qt::Key_Escape);
              }),
              0);
}

// A login the audit trail cannot record (the database full) does not stand: the message
// says so and why, the dialog stays open, no leader is taken as logged in and no last login
// is noted. A refusal that cannot be recorded is told as well, before the refusal itself.
// Once the row can be written, the same login stands, with its row.
TEST_P(Login, ALoginTheAuditTrailCannotRecordDoesNotStand)
{
    setLoggedInLeader({});
    ASSERT_TRUE(setAuditTableFull(*db, true));
    EXPECT_EQ(
        run([&](Driver& d) {
            d.login(QStringLiteral("anna"), QStringLiteral("hemmelig"));
            QList<MessageRecord> boxes = takeMessages();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].text.startsWith(qStr(StrLoginNotRecorded) + u'\n'))
                << boxes[0].text.toStdString();
            EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("AUDITLOG")));
            EXPECT_EQ(boxes[0].owner, QStringLiteral("loginDialog"));
            EXPECT_TRUE(d.open());
            EXPECT_EQ(d.text(CtlPassword), QString());

            d.login(QStringLiteral("anna"), QStringLiteral("forkert"));
            boxes = takeMessages();
            ASSERT_EQ(boxes.size(), 2);
            EXPECT_TRUE(boxes[0].text.startsWith(qStr(StrAuditNotWritten).section(u'%', 0, 0)))
                << boxes[0].text.toStdString();
            EXPECT_EQ(boxes[1].text, qStr(889));
            d.key(Qt::Key_Escape);
        }),
        0);
    EXPECT_EQ(loggedInLeader(), QString());
    EXPECT_EQ(db->scalar("SELECT LASTLOGIN FROM SEC WHERE USERID = 'anna'"), QString());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM AUDITLOG"), u"0");

    ASSERT_TRUE(setAuditTableFull(*db, false));
    EXPECT_EQ(run([&](Driver& d) { d.login(QStringLiteral("anna"), QStringLiteral("hemmelig")); }),
              1);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(loggedInLeader(), QStringLiteral("anna"));
    EXPECT_EQ(db->scalar("SELECT ACTION || ' ' || USERID FROM AUDITLOG"), u"LOGIN anna");
    setLoggedInLeader({});
}

INSTANTIATE_TEST_SUITE_P(Engines, Login, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& param) { return std::string(engineName(param.param)); });

class LoginWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        db = TestDatabase::create(Engine::SQLite);
        ASSERT_TRUE(db);
        session = runOn(*db);
        ASSERT_TRUE(db->exec(
            QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES ('anna', '%1')")
                .arg(QString::fromLatin1(passwordhash::hash(QStringLiteral("hemmelig"))))));
        takeMessages();
    }
    std::unique_ptr<TestDatabase> db;
    TestRunState session;
};

// Both layouts at their fixed positions, the caption, top-most and centred, the fields'
// limits; Esc in the change state goes back to the login layout with the fields kept, and
// Esc again ends the dialog with 0. KESTRIN_LOGIN_SHOTS names a folder for pictures.
TEST_F(LoginWindow, LayoutsOfBothStatesAndEscape)
{
    struct Placed {
        int id;
        QRect login;  // empty: hidden in the login state
        QRect change; // empty: hidden in the change state
    } controls[] = {
        {CtlHeading, {63, 33, 300, 25}, {63, 33, 300, 25}},
        {CtlUserLabel, {13, 68, 150, 25}, {13, 68, 150, 25}},
        {CtlUser, {170, 65, 200, 23}, {170, 65, 200, 23}},
        {CtlPasswordLabel, {13, 103, 150, 25}, {13, 103, 150, 25}},
        {CtlPassword, {170, 100, 200, 23}, {170, 100, 200, 23}},
        {CtlNewPasswordLabel, {}, {13, 168, 150, 25}},
        {CtlNewPassword, {}, {170, 165, 200, 23}},
        {CtlConfirmLabel, {}, {13, 203, 150, 25}},
        {CtlConfirm, {}, {170, 200, 200, 23}},
        {CtlOk, {390, 23, 120, 23}, {400, 163, 110, 23}},
        {CtlCancel, {390, 55, 120, 23}, {400, 195, 110, 23}},
        {CtlChange, {390, 100, 120, 23}, {}},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString shots = qEnvironmentVariable("KESTRIN_LOGIN_SHOTS");

    auto checkLayout = [&](Driver& d, bool change, const char* state) {
        const QSize size(520, change ? 270 : 180);
        EXPECT_EQ(d.dialog->size(), size) << state;
        EXPECT_EQ(d.dialog->geometry().center(),
                  QRect(QPoint(), size).center() +
                      QPoint(area.x() + (area.width() - size.width()) / 2,
                             area.y() + (area.height() - size.height()) / 2))
            << state;
        for (const Placed& p : controls) {
            const QRect want = change ? p.change : p.login;
            QWidget* w = d.control(p.id);
            ASSERT_TRUE(w) << p.id;
            EXPECT_EQ(w->isVisible(), !want.isEmpty()) << state << " " << p.id;
            if (!want.isEmpty()) {
                EXPECT_EQ(w->geometry(), want) << state << " " << p.id;
            }
            EXPECT_EQ(w->font(), controlFont()) << p.id;
        }
        if (!shots.isEmpty())
            d.dialog->grab().save(QDir(shots).filePath(QStringLiteral("login-%1.png").arg(state)));
    };

    const int result = runLogin(session, [&](Driver& d) {
        EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("KESTRIN  Adgangskode-kontrol"));
        EXPECT_TRUE(d.dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(d.dialog->parentWidget(), nullptr);
        EXPECT_EQ(qobject_cast<QLabel*>(d.control(CtlHeading))->text(),
                  QStringLiteral("Udfyld felterne med brugernavn og password"));
        EXPECT_EQ(qobject_cast<QPushButton*>(d.control(CtlChange))->text(),
                  QStringLiteral("&Skift adgangskode"));
        EXPECT_EQ(d.focusId(), CtlUser);
        checkLayout(d, false, "login");

        // Fields take ten characters; the secret ones hide them.
        for (int id : {CtlUser, CtlPassword, CtlNewPassword, CtlConfirm})
            EXPECT_EQ(d.field(id)->maxLength(), 10) << id;
        for (int id : {CtlPassword, CtlNewPassword, CtlConfirm})
            EXPECT_EQ(d.field(id)->echoMode(), QLineEdit::Password) << id;
        d.type(CtlUser, QStringLiteral("annabellaXYZ"));
        EXPECT_EQ(d.text(CtlUser), QStringLiteral("annabellaX"));

        d.type(CtlPassword, QStringLiteral("hemmelig"));
        d.click(CtlChange);
        ASSERT_EQ(d.dialog->state(), LoginDialog::ChangeState);
        EXPECT_EQ(d.focusId(), CtlUser);
        d.type(CtlNewPassword, QStringLiteral("nyKode"));
        checkLayout(d, true, "change");

        d.key(Qt::Key_Escape);
        EXPECT_EQ(d.dialog->state(), LoginDialog::LoginState);
        EXPECT_TRUE(d.open());
        EXPECT_EQ(d.focusId(), CtlUser);
        checkLayout(d, false, "login-again");
        EXPECT_EQ(d.text(CtlPassword), QStringLiteral("hemmelig"));
        EXPECT_EQ(d.text(CtlNewPassword), QStringLiteral("nyKode"));

        // "&Afbryd" in the change state does the same.
        d.click(CtlChange);
        d.click(CtlCancel);
        EXPECT_EQ(d.dialog->state(), LoginDialog::LoginState);
        EXPECT_TRUE(d.open());
        d.key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_FALSE(session.loginOpen);
    // Nothing was stored by leaving.
    EXPECT_TRUE(
        passwordhash::matches(db->scalar("SELECT PASSWORD FROM SEC WHERE USERID = 'anna'").toUtf8(),
                              QStringLiteral("hemmelig")));
}

// Opened from the test-run window during a run: the run's keyboard filter stays idle, so
// "1" and "2" typed into the dialog are characters, not answers; after the login the
// filter turns them into commands again.
TEST_F(LoginWindow, DuringARunTheKeyboardFilterLeavesTheDialogsKeysAlone)
{
    TestRunState& rs = session;
    rs.runType = RunOnScreen;
    rs.windowMode = ModeInstructions;
    rs.newRun = true;
    rs.answers = freshAnswers();

    TestRunWindow window(rs, nullptr);
    QList<int> commands;
    QObject::connect(&window, &TestRunWindow::commandIssued, [&](int id) { commands << id; });
    rs.runWindow = &window;
    installRunKeyFilter(rs);

    int loggedIn = -1;
    QList<int> commandsDuringLogin;
    ModalDriver run(QStringLiteral("testRunWindow"), [&](QWidget*) {
        QTest::keyClick(&window, Qt::Key_1);
        QTest::qWait(0);
        EXPECT_EQ(commands, QList<int>{CmdAnswerTrue}) << "the filter is live before the login";
        commands.clear();

        loggedIn = runLogin(rs, [&](Driver& d) {
            d.type(CtlUser, QStringLiteral("anna12"));
            EXPECT_EQ(d.text(CtlUser), QStringLiteral("anna12"));
            d.type(CtlPassword, QStringLiteral("hem1"));
            QTest::keyClick(d.field(CtlPassword), Qt::Key_2);
            QTest::keyClick(d.field(CtlPassword), Qt::Key_Space);
            EXPECT_EQ(d.text(CtlPassword), QStringLiteral("hem12 "));
            QTest::qWait(0);
            commandsDuringLogin = commands;
            d.login(QStringLiteral("anna"), QStringLiteral("hemmelig"));
        });
        EXPECT_FALSE(session.loginOpen);
        QTest::keyClick(&window, Qt::Key_2);
        QTest::qWait(0);
        window.done(0);
    });
    window.exec();
    EXPECT_TRUE(run.ran());
    removeRunKeyFilter();
    rs.runWindow = nullptr;

    EXPECT_EQ(loggedIn, 1);
    EXPECT_TRUE(commandsDuringLogin.isEmpty());
    EXPECT_EQ(commands, QList<int>{CmdAnswerFalse});
    EXPECT_EQ(rs.answers, freshAnswers());
    EXPECT_TRUE(takeMessages().isEmpty());
}
