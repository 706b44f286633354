/*
 * While a database call waits, begin() sets the wait cursor and puts a label on a window, poll()
 * keeps the program painted, and end() takes both away again, so a begin() needs its matching
 * end().
 */
#include "databasewait.h"

#include "appstate.h"
#include "pstrings.h"

#include <QApplication>
#include <QLabel>

void DatabaseWaitNotice::begin()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* window =
        QApplication::activeWindow() ? QApplication::activeWindow() : app().mainWindow;
    if (window) {
        m_label = new QLabel(pStr(5143), window);
        m_label->setObjectName(QStringLiteral("databaseWaitNotice"));
        m_label->setAutoFillBackground(true);
        m_label->setMargin(4);
        m_label->adjustSize();
        m_label->move(0, window->height() - m_label->height());
        m_label->show();
        m_label->raise();
    }
    poll();
}

void DatabaseWaitNotice::poll()
{
    // Paint and run timers; keys and clicks wait until the call has returned.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void DatabaseWaitNotice::end()
{
    // The label is a child of the window and dies with it; the QPointer is then null and the
    // delete does nothing.
    delete m_label.data();
    QApplication::restoreOverrideCursor();
}

void installDatabaseWaitNotice()
{
    static DatabaseWaitNotice notice;
    tessutil::setWaitNotice(&notice);
}

void removeDatabaseWaitNotice()
{
    tessutil::setWaitNotice(nullptr);
}
