/*
 * Holds the process's single run state, created on the first call of runState.
 */
#include "runstate.h"

TestRunState& runState()
{
    static TestRunState state;
    return state;
}

QByteArray freshAnswers()
{
    return QByteArray(kAnswerLength, kAnswerNone);
}

#include <QDialog>

QWidget* runMessageOwner()
{
    return runState().runWindow.data();
}
