#pragma once
// Driving a modal dialog (or any window with an event loop of its own) from a test.
//
//     ModalDriver form(QStringLiteral("scoringFormDialog"), [&](QWidget* dialog) {
//         auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("id1"));
//         ASSERT_TRUE(ok);                       // a failure here cannot hang the test
//         QTest::mouseClick(ok, Qt::LeftButton); // the callback closes the dialog itself
//     });
//     click(button(91));                         // opens the dialog, returns once it closed
//     EXPECT_TRUE(form.ran());
//
// Declare the driver before the step that opens the window. The callback runs once, while
// the window (found by its object name among the visible top-level windows) is open and
// active. When the callback returns, on every path, a window it left open is closed: with
// ModalDriver::CallbackCloses (the default) that is a failure of the test, with
// ModalDriver::DriverCloses it is the expected end. Several drivers may wait at once (a
// dialog that leads to the next), and a callback may declare drivers of its own for the
// dialogs it opens. The polling timer belongs to the driver and ends with it.
//
// Should a different modal window stay open for ten seconds while the driver waits, that
// window is closed and the test fails, so a dialog nobody answers fails the test instead of
// hanging the suite.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalDriver {
  public:
    enum Closing { CallbackCloses, DriverCloses };

    ModalDriver(const QString& objectName, std::function<void(QWidget*)> callback,
                Closing closing = CallbackCloses);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Whether the window opened and the callback ran.
    bool ran() const { return m_ran; }

  private:
    void poll();
    void run(QWidget* window);

    QString m_name;
    std::function<void(QWidget*)> m_callback;
    Closing m_closing;
    bool m_ran = false;
    QTimer m_timer;
    QPointer<QWidget> m_otherModal;
    QElapsedTimer m_otherSince;
};

// Closes a window the way the user's Esc or the title bar's close button would end a
// modal loop: a dialog is rejected, any other window closed.
void closeWindow(QWidget* window);
