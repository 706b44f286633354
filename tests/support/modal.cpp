/*
 * Runs a callback on a window whose opening call blocks the test in an event loop of its own. The
 * timer keeps firing inside that loop, and each tick looks for the named window and hands it to
 * the callback once it is visible. Until then the ticks also measure how long another modal window
 * stays active.
 */
#include "modal.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// How long another modal window may hold the event loop while a driver waits.
constexpr qint64 otherModalLimitMs = 10000;

} // namespace

void closeWindow(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->done(QDialog::Rejected);
    else
        window->close();
}

ModalDriver::ModalDriver(const QString& objectName, std::function<void(QWidget*)> callback,
                         Closing closing)
    : m_name(objectName), m_callback(std::move(callback)), m_closing(closing)
{
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalDriver::~ModalDriver()
{
    m_timer.stop();
}

void ModalDriver::poll()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == m_name && w->isVisible()) {
            run(w);
            return;
        }
    }
    QWidget* modal = QApplication::activeModalWidget();
    // A change of modal window, including to none, restarts the clock, so the limit applies to one
    // window at a time.
    if (modal != m_otherModal) {
        m_otherModal = modal;
        m_otherSince.start();
    } else if (modal && m_otherSince.elapsed() > otherModalLimitMs) {
        ADD_FAILURE() << "waiting for " << m_name.toStdString() << ", the window "
                      << modal->objectName().toStdString() << " stayed open; closed";
        m_otherModal = nullptr;
        closeWindow(modal);
    }
}

void ModalDriver::run(QWidget* window)
{
    // The callback may run event loops itself; a live timer would find the window again there and
    // start a second run.
    m_timer.stop();
    m_ran = true;
    // Closes what the callback leaves open, however it ends.
    struct Closer {
        // Becomes null if the callback's work deletes the window, so the destructor does not touch
        // a dead one.
        QPointer<QWidget> window;
        ModalDriver* driver;
        ~Closer()
        {
            if (!window || !window->isVisible())
                return;
            if (driver->m_closing == CallbackCloses && !::testing::Test::HasFatalFailure())
                ADD_FAILURE() << "the callback left " << driver->m_name.toStdString() << " open";
            closeWindow(window);
        }
    } closer{window, this};
    // The offscreen platform has no window manager that activates a new window.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << m_name.toStdString();
    if (closer.window)
        m_callback(window);
}
