#include "dbfailure.h"

#include "qstrings.h"

#include <QDialog>

QWidget* runMessageOwner(const TestRunState& run)
{
    return run.runWindow.data();
}

int showDbFailure(QWidget* owner, const DbResult& result)
{
    if (result.failed)
        qMessage(owner, result.driverText.isEmpty() ? qStr(StrDbErrorFallback) : result.driverText);
    if (result.noPersonId)
        qMessage(owner, StrCannotStorePerson);
    return result.code;
}
