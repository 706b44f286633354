#pragma once
// The one routine through which the program's screens and dialogs show what a statement
// returned.

#include "database.h"

class QWidget;

// Shows the box a result carries, caption "KESTRIN", owned by `owner` (nothing when it
// carries none); returns the result's value.
int DoShowDbError(QWidget* owner, const DbResult& result);
