#pragma once
// Driving the test-run window in tests: the entry with a callback once the window is open,
// the login answered when it opens, and the window's input handled to the end.

#include "kestrin_q.h"
#include "runwindow_input.h"
#include "testenv.h"

#include <QString>
#include <QWidget>
#include <functional>

class QWidget;

// Calls the entry; `inside` runs once the run window is open (its pauses made zero) and
// the window is closed with 0 afterwards if it is still open. *opened tells whether it
// opened at all.
int runEntry(int runType, int personId, const TestPersonRecord& person, const TestDatabase& db,
             QWidget* parent, const std::function<void(TestRunWindow*)>& inside, bool* opened);
// The same for the entry that continues an interrupted run.
int resumeEntry(const TestDatabase& db, QWidget* parent,
                const std::function<void(TestRunWindow*)>& inside, bool* opened);

// Answers a login dialog (a ModalDriver callback): user "leder" with the password and
// "OK", or "&Afbryd" when the password is empty. A refused login fails the test.
std::function<void(QWidget*)> loginAnswer(const QString& password);

// A key pressed in the window that opens the login, answered as loginAnswer does; false
// when no login opened.
bool pressAnsweringLogin(TestRunWindow* w, Qt::Key key, const QString& password);

// Adds the test leader "leder" with the password to the database.
void addTestLeader(TestDatabase& db, const QString& password);

// A fresh database of the engine with the test leader "leder" (password "kode123"), a main
// window and a test person named `name`; skipped on PostgreSQL when no server runs.
class RunWindowTest : public ::testing::TestWithParam<Engine> {
  protected:
    void openDatabase(const QString& name);
    std::unique_ptr<TestDatabase> db;
    QWidget parent;
    TestPersonRecord person;
    bool opened = false;
};

// In the open print dialog: chooses the printer whose entry's text holds `printer`, with a
// file name for the PDF entry, and presses "Print".
void choosePrinter(QWidget* dialog, const QString& printer, const QString& pdfFile = QString());
