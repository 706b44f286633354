#include "runwindow_support.h"

#include "passwordhash.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

TestRunWindow* openRunWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"testRunWindow" && w->isVisible())
            return static_cast<TestRunWindow*>(w);
    return nullptr;
}

int runEntry(int runType, int personId, const TestPersonRecord& person, const TestDatabase& db,
             QWidget* parent, const std::function<void(TestRunWindow*)>& inside, bool* opened)
{
    *opened = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (TestRunWindow* w = openRunWindow()) {
            *opened = true;
            w->setPauseScale(0);
            settle(w);
            inside(w);
            if (w->isVisible())
                w->done(0);
        }
    });
    timer.start(0);
    return DoVelq_q(parent, nullptr, runType, personId, &person, db.env(), db.dbc());
}

void answerLoginWhenOpen(const QString& password)
{
    QTimer::singleShot(0, [password] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != u"loginDialog") {
            ADD_FAILURE() << "the login dialog is not open";
            return;
        }
        if (password.isEmpty()) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id2")),
                              Qt::LeftButton);
            return;
        }
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("id1043")),
                         QStringLiteral("leder"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("id1045")), password);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
        // A refused login leaves the dialog open: close it so the test goes on.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the login was refused";
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id2")),
                              Qt::LeftButton);
        }
    });
}

void settle(TestRunWindow* w)
{
    // Commands posted by the keyboard filter are handled first. Bounded: a window that
    // never settles fails the test's expectations, not the suite.
    QApplication::processEvents();
    for (int i = 0; i < 3000 && w->isVisible() && !w->isSettled(); ++i) {
        QApplication::processEvents();
        if (!w->isSettled())
            QTest::qWait(1);
    }
    QApplication::processEvents();
}

void press(TestRunWindow* w, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(target, key, modifiers);
    settle(w);
}

void clickAt(TestRunWindow* w, QPoint p)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    settle(w);
}

void addTestLeader(TestDatabase& db, const QString& password)
{
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES ('leder', '%1')")
                            .arg(QString::fromLatin1(passwordhash::hash(password)))));
}
