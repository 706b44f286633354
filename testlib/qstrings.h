#pragma once
// The test library's string table and its one message routine.

#include <QString>

class QWidget;

// String number `id` of the test library's table.
QString qStr(int id);

// Shows a message box with caption "KESTRIN"; style and result as tessutil::messageBox.
int qMessage(QWidget* owner, const QString& text, int style = 0);
inline int qMessage(QWidget* owner, int stringId, int style = 0)
{
    return qMessage(owner, qStr(stringId), style);
}

// Numbers of the library's own texts that have no number elsewhere.
enum QStringId : int {
    StrDbErrorFallback = 5001, // "Error i databasanrop."
    StrCannotStorePerson = 5002,
};
