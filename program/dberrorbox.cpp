/*
 * Shows the message a result carries and passes its value on.
 */
#include "dberrorbox.h"

#include "pstrings.h"

int DoShowDbError(QWidget* owner, const DbResult& result)
{
    if (result.hasMessage)
        pMessage(owner, result.message);
    return result.value;
}
