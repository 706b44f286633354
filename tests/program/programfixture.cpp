#include "programfixture.h"

#include "appstate.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "modal.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

std::function<void(QWidget*)> loginAnswer(const QString& user, const QString& password)
{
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
    ASSERT_TRUE(target);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

void typeText(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    QTest::keyClicks(target, text);
}

QWidget* control(const QString& name)
{
    if (!app().mainWindow)
        return nullptr;
    return app().mainWindow->findChild<QWidget*>(name);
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
    db = TestDatabase::create(engine);
    if (!db && engine == Engine::PostgreSQL && !postgresAvailable()) {
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    }
    ASSERT_TRUE(db);
    // A test leader with an older plain password.
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES "
                                        "('tester', 'hemmelig')")));
    previousDir = QDir::currentPath();
    QDir::setCurrent(db->folder());
    tessutil::msgtest::takeMessages();
}

void ProgramFixture::TearDown()
{
    endProgram();
    app().testRunEntry = &DoVelq_q;
    if (!previousDir.isEmpty())
        QDir::setCurrent(previousDir);
    tessutil::msgtest::takeMessages();
}

MainWindow* ProgramFixture::startProgram(const QString& user, const QString& password)
{
    ModalDriver login(QStringLiteral("loginDialog"), loginAnswer(user, password));
    MainWindow* window = DoCreateMainWindow();
    EXPECT_TRUE(login.ran());
    if (window) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    return window;
}

void ProgramFixture::endProgram()
{
    if (app().mainWindow)
        DoDestroyMainWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ProgramFixture::addPerson(int id, const QString& name, int sex, int age, const QString& date,
                               int extra2, bool withAnswers)
{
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
