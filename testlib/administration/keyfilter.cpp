/*
 * Turns a few keys into run commands by watching the application's events while a run is on. The
 * one filter object on qApp reads the run's mode, window and login flag afresh at each key event,
 * so a mode change needs no new install. On the input pages a key is mapped by runCommandForKey
 * and queued to the window; on the result page the arrows are handed to the viewer.
 */
#include "keyfilter.h"

#include "runstate.h"
#include "testrunwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

int runCommandForKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return CmdMoveUp;
    case Qt::Key_Down:
        return CmdMoveDown;
    case Qt::Key_Space:
        return CmdMarkUnanswered;
    case Qt::Key_1:
        return CmdAnswerTrue;
    case Qt::Key_2:
        return CmdAnswerFalse;
    default:
        return 0;
    }
}

namespace {

class RunKeyFilter : public QObject {
  public:
    explicit RunKeyFilter(TestRunState& run) : m_run(run) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const TestRunState& rs = m_run;
        auto* widget = qobject_cast<QWidget*>(watched);
        QDialog* window = rs.runWindow;
        // Qt delivers a key to the QWindow before the widget; the cast gives null there, so one
        // press is not handled twice. Keys in another top-level window, such as a message box,
        // pass on too.
        if (rs.loginOpen || !widget || !window || widget->window() != window)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);

        if (rs.windowMode == ModeInstructions || rs.windowMode == ModeItems ||
            rs.windowMode == ModePaperForm) {
            const int cmd = runCommandForKey(key->key());
            if (!cmd)
                return false;
            // The shortcut check comes first: swallowing it keeps a focused button from
            // seeing Space, and the key press itself posts the command once.
            if (event->type() == QEvent::KeyPress)
                QMetaObject::invokeMethod(window, "command", Qt::QueuedConnection, Q_ARG(int, cmd));
            return true;
        }
        if (rs.windowMode == ModeResult &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // The result viewer takes the arrows straight away while it has the focus.
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus->objectName() == u"DoViewResult" && focus != watched) {
                if (event->type() == QEvent::KeyPress) {
                    // The copy passes through this filter again, now with the viewer as the
                    // watched object, so the test above fails and the viewer gets it without a
                    // loop.
                    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(),
                                   key->isAutoRepeat(), static_cast<ushort>(key->count()));
                    QApplication::sendEvent(focus, &copy);
                }
                return true;
            }
        }
        return false;
    }

  private:
    TestRunState& m_run;
};

QPointer<RunKeyFilter>& filter()
{
    static QPointer<RunKeyFilter> f;
    return f;
}

} // namespace

void installRunKeyFilter(TestRunState& run)
{
    // A filter already in place keeps its own run; a new one needs removeRunKeyFilter first, whose
    // delete empties the QPointer.
    if (!filter() && qApp) {
        filter() = new RunKeyFilter(run);
        qApp->installEventFilter(filter());
    }
}

void removeRunKeyFilter()
{
    if (filter()) {
        qApp->removeEventFilter(filter());
        delete filter();
    }
}
