/*
 * Drives the whole program from a test through its widgets. SetUp makes the database and moves
 * into its folder, startProgram creates the main window while a ModalDriver answers the login, and
 * TearDown ends the program before the old folder is restored. The free functions reach the
 * running program through app() and find its controls by object name. The recovery helpers write
 * the file of an interrupted run and key in its remaining answers, indexed by item number.
 */
#include "programfixture.h"

#include "appstate.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "modal.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

std::function<void(QWidget*)> loginAnswer(const QString& user, const QString& password)
{
    // Copies both strings, because the callback runs later, when the dialog opens, and the
    // caller's strings may be temporaries.
    return [user, password](QWidget* dialog) {
        auto* userField = dialog->findChild<QLineEdit*>(QStringLiteral("id1043"));
        auto* passwordField = dialog->findChild<QLineEdit*>(QStringLiteral("id1045"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("id1"));
        ASSERT_TRUE(userField && passwordField && ok);
        userField->setText(user);
        passwordField->setText(password);
        QTest::mouseClick(ok, Qt::LeftButton);
    };
}

void pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = app().mainWindow;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(target);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

void typeText(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    QTest::keyClicks(target, text);
}

static MainWindow* mainWindow()
{
    return qobject_cast<MainWindow*>(app().mainWindow);
}

ScreenId currentScreen()
{
    // The cast gives a value that compares unequal to the real screens, so a test without a main
    // window fails its comparison instead of crashing.
    return mainWindow() ? mainWindow()->currentScreen() : static_cast<ScreenId>(-1);
}

RegistrationScreen* registration()
{
    return mainWindow() ? mainWindow()->registrationScreen() : nullptr;
}

EarlierTestsScreen* earlierTests()
{
    return mainWindow() ? mainWindow()->earlierTestsScreen() : nullptr;
}

QWidget* control(const QString& name)
{
    if (!app().mainWindow)
        return nullptr;
    return app().mainWindow->findChild<QWidget*>(name);
}

QTreeView* registerList()
{
    return qobject_cast<QTreeView*>(control(QStringLiteral("id1000")));
}

QStringList takeMessageTexts()
{
    QStringList out;
    // Taking also empties the store, so a second call returns only messages shown in between.
    for (const auto& m : tessutil::msgtest::takeMessages())
        out << m.text;
    return out;
}

QLabel* databaseWaitNotice()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* label = top->findChild<QLabel*>(QStringLiteral("databaseWaitNotice")))
            return label;
    return nullptr;
}

void saveScreenshot(QWidget* widget, const QString& fileName)
{
    const QString folder = qEnvironmentVariable("KESTRIN_SCREENSHOTS");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(fileName));
}

void ProgramFixture::SetUp()
{
    // Reads engine, so a derived fixture must set it before calling this SetUp.
    MAKE_TEST_DATABASE_OR_SKIP(db, engine);
    // A test leader with an older plain password.
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES "
                                        "('tester', 'hemmelig')")));
    // Stays empty when SetUp stops earlier, which tells TearDown that there is no folder to go
    // back to.
    previousDir = QDir::currentPath();
    QDir::setCurrent(db->folder());
    tessutil::msgtest::takeMessages();
}

void ProgramFixture::TearDown()
{
    endProgram();
    // app() outlives the fixture, so an entry replaced by one test would otherwise carry over into
    // the next.
    app().testRunEntry = &DoVelq_q;
    if (!previousDir.isEmpty())
        QDir::setCurrent(previousDir);
    tessutil::msgtest::takeMessages();
}

MainWindow* ProgramFixture::startProgram(const QString& user, const QString& password)
{
    // Must exist before createMainWindow, since the login opens inside that call and nothing after
    // it could answer.
    ModalDriver login(QStringLiteral("loginDialog"), loginAnswer(user, password));
    MainWindow* window = createMainWindow();
    EXPECT_TRUE(login.ran());
    if (window) {
        window->activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, and
        // typeText depends on it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    return window;
}

void ProgramFixture::endProgram()
{
    if (app().mainWindow)
        destroyMainWindow();
    // Objects released with deleteLater wait for an event loop, which a test does not run here;
    // this deletes them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ProgramFixture::addPerson(int id, const QString& name, int sex, int age, const QString& date,
                               int extra2, bool withAnswers)
{
    // The first arg fills every %1, so id 7 gives 'Klinik 7' and 'note 7'. Name and date enter the
    // SQL text as they stand, so neither may contain a single quote.
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PERSONALDATA (ID, NAME, SZID, PDDATE, SEX, "
                                        "AGE, TESTLEADER, OTHER, PASECDATA_COUNT, EXTRA2) VALUES "
                                        "(%1, '%2', 'Klinik %1', '%3', %4, %5, 'Lis', 'note %1', "
                                        "1, %6)")
                             .arg(id)
                             .arg(name, date)
                             .arg(sex)
                             .arg(age)
                             .arg(extra2)));
    if (withAnswers) {
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PASECDATA (PERSONALDATA_ID, ANSWERS, "
                                            "TESTDATE, QUESTIONNUMBER, MODE) VALUES "
                                            "(%1, '%2', '%3', 175, 9)")
                                 .arg(id)
                                 .arg(QString(176, u'1'), date)));
    }
}

QString recoveryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/KESTRIN/afbrudt-test.kestrin");
}

void writeRecovery(int item, const QByteArray& answers)
{
    // The item shown is one past the highest answered: item 175 writes highestItem=174. The name
    // is percent-encoded.
    const QByteArray body = "runType=1\nNAME=Bo%20Berg\nSZID=Klinik\nSEX=1\nAGE=52\n"
                            "TESTLEADER=Lis\nEXTRA2=0\nOTHER=\ninpatient=2\ntestDate=5-6-2025\n"
                            "item=" +
                            QByteArray::number(item) +
                            "\nhighestItem=" + QByteArray::number(item - 1) +
                            "\nexample=919\nanswers=" + answers + '\n';
    // The header holds the body's byte count and SHA-256, so it can be built only once the body is
    // complete.
    const QByteArray file = "KESTRIN-RECOVERY 1 " + QByteArray::number(body.size()) + ' ' +
                            QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() +
                            '\n' + body;
    QDir().mkpath(QFileInfo(recoveryPath()).path());
    QFile f(recoveryPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
}

QByteArray answersUpTo(int last)
{
    // Index 0 belongs to no item and keeps '9'. With last = 7, items 1 to 4 get '2', item 5 '1',
    // items 6 and 7 '2', and the rest stay '9'.
    QByteArray a(176, '9');
    for (int i = 1; i <= last; ++i)
        a[i] = i % 5 ? '2' : '1';
    return a;
}

QByteArray finishRun(QWidget* window, int first, QByteArray answers)
{
    // The window is reached by name only: its class lives in the test library.
    QWidget* w = window;
    QMetaObject::invokeMethod(w, "setPauseScale", Q_ARG(double, 0));
    for (int item = first; item <= 175; ++item) {
        // Follows the same rule as the key below: item 174 divides by three and gets '2', item 175
        // gets '1'. Entries before first keep what the caller passed.
        answers[item] = item % 3 ? '1' : '2';
        // Each answer as a respondent gives it: once the page shows the next item.
        QSignalSpy redrawn(w, SIGNAL(redrawn()));
        QTest::keyClick(w, item % 3 ? Qt::Key_1 : Qt::Key_2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !redrawn.isEmpty(); }, 10000)) << item;
    }
    // Completed and stored: the recovery file goes.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QFile::exists(recoveryPath()); }, 30000));
    // Set up before Escape, which opens the login that lets the window close.
    ModalDriver login(QStringLiteral("loginDialog"),
                      loginAnswer(QStringLiteral("tester"), QStringLiteral("hemmelig")));
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
    EXPECT_TRUE(login.ran());
    return answers;
}
