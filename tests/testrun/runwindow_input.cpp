#include "runwindow_input.h"

#include <QApplication>
#include <QTest>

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

void toFirstItem(TestRunWindow* w)
{
    press(w, Qt::Key_Return);
    press(w, Qt::Key_1);
    press(w, Qt::Key_Return);
}

void keyPaperForm(TestRunWindow* w, const QByteArray& answers, int from, int to)
{
    for (int item = from; item <= to; ++item)
        press(w, answers[item] == '1'   ? Qt::Key_1
                 : answers[item] == '2' ? Qt::Key_2
                                        : Qt::Key_Space);
}
