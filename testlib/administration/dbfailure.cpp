/*
 * Reports a failed record access in up to two message boxes, as its two flags are tested
 * independently, and returns its code.
 */
#include "dbfailure.h"

#include "qstrings.h"

#include <QDialog>

QWidget* runMessageOwner(const TestRunState& run)
{
    return run.runWindow.data();
}

int showDbFailure(QWidget* owner, const DbResult& result)
{
    if (result.hasMessage)
        qMessage(owner, result.message.isEmpty() ? qStr(StrDbErrorFallback) : result.message);
    if (result.noPersonId)
        qMessage(owner, StrCannotStorePerson);
    return result.value;
}
