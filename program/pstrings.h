#pragma once
// The program's string table and its one message routine.

#include <QString>

class QWidget;

QString pStr(int id);

// A message box with caption "KESTRIN"; style and result as tessutil::messageBox.
int pMessage(QWidget* owner, const QString& text, int style = 0);
inline int pMessage(QWidget* owner, int stringId, int style = 0)
{
    return pMessage(owner, pStr(stringId), style);
}
