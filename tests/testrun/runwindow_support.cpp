/*
 * Runs the modal entries of the test-run window, and its login and print dialogs, from test code.
 * An entry returns only when its window is done, so the test's steps are handed over as callbacks
 * that a ModalDriver, set up beforehand, runs on the open window. The login helpers share the user
 * "leder": addTestLeader stores it and loginAnswer types it, so the two must agree.
 */
#include "runwindow_support.h"

#include "messagebox.h"
#include "modal.h"
#include "passwordhash.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Calls the entry with the run window driven as runEntry says.
int driven(const std::function<int()>& entry, const std::function<void(TestRunWindow*)>& inside,
           bool* opened)
{
    ModalDriver run(
        QStringLiteral("testRunWindow"),
        [&](QWidget* window) {
            auto* w = static_cast<TestRunWindow*>(window);
            // Pauses go to zero before the first settle, which would otherwise spend its bounded
            // rounds waiting for them. After it, `inside` starts on a window that is idle.
            w->setPauseScale(0);
            settle(w);
            inside(w);
        },
        ModalDriver::DriverCloses);
    // Blocks until the window closes, so `inside` has already run when *opened is written; the
    // callback must not read that flag.
    const int result = entry();
    *opened = run.ran();
    return result;
}

} // namespace

int runEntry(int runType, int personId, const TestPersonRecord& person, const TestDatabase& db,
             QWidget* parent, const std::function<void(TestRunWindow*)>& inside, bool* opened)
{
    return driven(
        [&] { return DoVelq_q(parent, nullptr, runType, personId, &person, db.env(), db.dbc()); },
        inside, opened);
}

int resumeEntry(const TestDatabase& db, QWidget* parent,
                const std::function<void(TestRunWindow*)>& inside, bool* opened)
{
    return driven([&] { return DoResumeVelq_q(parent, db.env(), db.dbc()); }, inside, opened);
}

std::function<void(QWidget*)> loginAnswer(const QString& password)
{
    // The password is captured by value because the callback runs after loginAnswer has returned.
    return [password](QWidget* dialog) {
        if (password.isEmpty()) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id2")),
                              Qt::LeftButton);
            return;
        }
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("id1043")),
                         QStringLiteral("leder"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("id1045")), password);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
    };
}

bool pressAnsweringLogin(TestRunWindow* w, Qt::Key key, const QString& password)
{
    // Must exist before the key is pressed: the login opens while press is still handling the key.
    ModalDriver login(QStringLiteral("loginDialog"), loginAnswer(password));
    press(w, key);
    return login.ran();
}

void addTestLeader(TestDatabase& db, const QString& password)
{
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO SEC (USERID, PASSWORD) VALUES ('leder', '%1')")
                            .arg(QString::fromLatin1(passwordhash::hash(password)))));
}

void RunWindowTest::openDatabase(const QString& name)
{
    MAKE_TEST_DATABASE_OR_SKIP(db, GetParam());
    addTestLeader(*db, QStringLiteral("kode123"));
    parent.setObjectName(QStringLiteral("mainWindow"));
    parent.resize(1024, 768);
    person.NAME = name;
    person.SEX = 2;
    person.AGE = 41;
    person.testDay = 3;
    person.testMonth = 4;
    person.testYear = 2025;
    tessutil::msgtest::takeMessages();
}

void choosePrinter(QWidget* dialog, const QString& printer, const QString& pdfFile)
{
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_TRUE(printers);
    // -1 stands for no match. The loop runs to the end, so the last match wins: with matches at 1
    // and 3, entry 3 is chosen.
    int index = -1;
    for (int i = 0; i < printers->count(); ++i)
        if (printers->itemText(i).contains(printer))
            index = i;
    ASSERT_GE(index, 0) << "no printer " << printer.toStdString();
    printers->setCurrentIndex(index);
    if (!pdfFile.isEmpty()) {
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_TRUE(file);
        file->setText(pdfFile);
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    // Found by its standard role, so the label on the button does not matter.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}
