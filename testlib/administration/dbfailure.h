#pragma once
// How the windows and dialogs of a run show what the record access returned.

#include "datastore.h"

class QWidget;

// The owner of the run's message boxes: the test-run window while it is open, else none.
QWidget* runMessageOwner(const TestRunState& run);

// Shows a failed record access: the database error box with the driver's text ("Error i
// databasanrop." when it gave none), then, when no person ID could be allocated, that the
// person cannot be stored; both owned by `owner`. Shows nothing for a result without a
// failure. Returns the routine's code.
int showDbFailure(QWidget* owner, const DbResult& result);

// Shows an action refused because its audit row could not be written: `refusal` (what was not
// done), then the failure's message (appendAuditRow's), as a warning owned by `owner`.
void showAuditRefusal(QWidget* owner, const QString& refusal, const DbResult& failure);

// Records that the run's stored result is about to be shown (RESULT_OPENED). When the row
// cannot be written, says that the result is not shown and why, owned by `owner`, and
// returns false: the result must then not be shown.
bool recordResultShown(QWidget* owner, const TestRunState& run);
