// A test program that runs the test library's on-screen run as the program does and types
// answers into it: the instructions, the example, then items 1 to 99 from its
// argument. With the window at item 100 it writes "ITEM100" on standard output and waits,
// answering nothing more, to be killed. The connection string comes in the environment
// (KESTRIN_CRASHRUN_CONNECTION), where a database password is not shown to other accounts.
#include "dbconnect.h"
#include "kestrin_q.h"
#include "runstate.h"
#include "runwindow_input.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {

TestRunWindow* runWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("testRunWindow") && w->isVisible())
            return static_cast<TestRunWindow*>(w);
    return nullptr;
}

void type(const QByteArray& answers)
{
    TestRunWindow* w = runWindow();
    if (!w) {
        QTimer::singleShot(10, [answers] { type(answers); });
        return;
    }
    w->setPauseScale(0);
    settle(w);
    toFirstItem(w);
    for (const char c : answers)
        press(w, c == '1' ? Qt::Key_1 : Qt::Key_2);
    const TestRunState& rs = w->run();
    if (rs.windowMode == ModeItems && rs.currentItem == answers.size() + 1) {
        std::printf("ITEM%d\n", rs.currentItem);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray given = qgetenv("KESTRIN_CRASHRUN_CONNECTION");
    if (argc != 2 || given.isEmpty())
        return 2;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(db::openConnection(QString::fromUtf8(given), &env, &dbc)))
        return 3;
    TestPersonRecord person;
    person.NAME = QStringLiteral("Afbrudt ved 100");
    person.SZID = QStringLiteral("Klinik Syd");
    person.SEX = 1;
    person.AGE = 35;
    person.TESTLEADER = QStringLiteral("Lis");
    person.testDay = 9;
    person.testMonth = 10;
    person.testYear = 2025;
    QWidget parent;
    parent.setObjectName(QStringLiteral("mainWindow"));
    parent.resize(800, 600);
    parent.show();
    const QByteArray answers(argv[1]);
    QTimer::singleShot(0, [answers] { type(answers); });
    DoVelq_q(&parent, nullptr, 1, 0, &person, env, dbc);
    return 4; // the run ended: it should have been killed first
}
