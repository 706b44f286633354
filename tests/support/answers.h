#pragma once
// Answers of a whole run as the program keeps them: index 0 unused (a blank), then items 1
// to 175.

#include <QByteArray>

// Every item answered `c` ('1' true, '2' false, '9' unanswered).
inline QByteArray answersOf(char c)
{
    return QByteArray(1, ' ') + QByteArray(175, c);
}
