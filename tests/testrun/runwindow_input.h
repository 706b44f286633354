#pragma once
// Keys and clicks into the test-run window, each followed by the window's input handled to
// the end: for the tests and for helper programs that drive a run.

#include "testrunwindow.h"

#include <QByteArray>
#include <QPoint>

// Handles the window's events until no pause runs, no input waits and no redraw is due.
void settle(TestRunWindow* w);

// A key pressed in the window (through the run's keyboard filter), then settled.
void press(TestRunWindow* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A left click at a window point, then settled.
void clickAt(TestRunWindow* w, QPoint p);

// Keys the answers of items `from` to `to` on the paper form's grid (1, 2, or Space for '9'),
// its cursor on `from`.
void keyPaperForm(TestRunWindow* w, const QByteArray& answers, int from = 1, int to = 175);

// The instructions passed, the example answered "Rigtigt", on to item 1.
void toFirstItem(TestRunWindow* w);
