#pragma once
// The program started as a user starts it: a fresh installation database in its own
// folder, a test leader account, the start-up directory set to that folder, and the login
// answered when its dialog opens.

#include "modal.h"
#include "screen.h"
#include "testenv.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class EarlierTestsScreen;
class MainWindow;
class QLabel;
class QTreeView;
class RegistrationScreen;

class ProgramFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the main window with the login answered; nullptr when the start-up failed.
    MainWindow* startProgram(const QString& user = QStringLiteral("tester"),
                             const QString& password = QStringLiteral("hemmelig"));
    // Ends the program as the user does, when it still runs.
    void endProgram();

    // Adds a person row (and an answer row when withAnswers).
    void addPerson(int id, const QString& name, int sex, int age, const QString& date,
                   int extra2 = 1, bool withAnswers = false);

    Engine engine = Engine::SQLite;
    std::unique_ptr<TestDatabase> db;
    QString previousDir;
};

// Answers a login dialog (a ModalDriver callback): the name and password, then "OK".
std::function<void(QWidget*)> loginAnswer(const QString& user, const QString& password);

// A key pressed and released on the widget that has the keyboard focus.
void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text into the focused widget.
void typeText(const QString& text);

// The main window's current screen (-1 without a main window), and two of its screens.
ScreenId currentScreen();
RegistrationScreen* registration();
EarlierTestsScreen* earlierTests();

// A child of the main window by object name.
QWidget* control(const QString& name);
template <class T> T* controlAs(const QString& name)
{
    return qobject_cast<T*>(control(name));
}

// The register's list on the earlier-tests screen (nullptr elsewhere).
QTreeView* registerList();
// The texts of the messages shown since they were last taken.
QStringList takeMessageTexts();

// The line by which the program shows that it waits for the database, in whichever window
// has it (nullptr when none has).
QLabel* databaseWaitNotice();

// Writes a picture of the widget when KESTRIN_SCREENSHOTS names a folder.
void saveScreenshot(QWidget* widget, const QString& fileName);

// The recovery file of a run in progress, where the program keeps it.
QString recoveryPath();
// A recovery file as the format describes it, written here on its own: an on-screen run
// of "Bo Berg" continuing at `item` with `answers` (176 characters).
void writeRecovery(int item, const QByteArray& answers);
// Answers up to item `last` ('2', every fifth '1'), '9' after it.
QByteArray answersUpTo(int last);
// Keys for the items from `first` to 175 in a test-run window, the completion confirmed,
// then the finish page left through the test leader's login; returns the answers typed.
QByteArray finishRun(QWidget* window, int first, QByteArray answers);
