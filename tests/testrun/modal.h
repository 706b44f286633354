#pragma once
// Driving a modal window from inside its own loop: the steps run once the window is open,
// and the window is closed afterwards on every path, also when an assertion in the steps
// returned early, so a failing test never leaves a modal loop waiting.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace modal {

// The visible top-level window of that object name, or nullptr.
inline QWidget* findOpen(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Runs `steps` on the window named `name` as soon as it is open (looked for on each turn
// of the event loop, at most `tries` turns), then closes it with `closeResult` if the steps
// left it open. A window that never opens fails the test.
inline void whenOpen(const QString& name, std::function<void(QWidget*)> steps, int closeResult = 0,
                     int tries = 200)
{
    QTimer::singleShot(0, [=] {
        QPointer<QWidget> window = findOpen(name);
        if (!window) {
            if (tries > 0)
                whenOpen(name, steps, closeResult, tries - 1);
            else
                ADD_FAILURE() << "window " << name.toStdString() << " did not open";
            return;
        }
        // The offscreen platform has no window manager that activates a new window.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        steps(window);
        if (window && window->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                dialog->done(closeResult);
            else
                window->close();
        }
    });
}

// Whether the window named `name` is still open.
inline bool isOpen(const QString& name)
{
    return findOpen(name) != nullptr;
}

} // namespace modal
