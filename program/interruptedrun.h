#pragma once
// Offers to continue a run that the program left unfinished, or to discard it; a damaged
// record of such a run is reported.

#include "database.h"

#include <functional>

class QWidget;

enum class ResumeOutcome {
    NoRun,              // none was found, or it was discarded
    EndedWithResult,    // continued to its end with a result
    EndedWithoutResult, // continued, and ended without one
    Refused,            // neither continued nor discarded: the audit trail could not record it
};

// Asks, with `owner` as the boxes' owner and the run's parent; a continued run becomes the
// current `person`, `beforeRun` (with the run's type) readies the main window as its
// backdrop, and the run goes to its end. Afterwards the person is reset. Continuing and
// discarding are each recorded in the audit trail first; when that row cannot be written,
// the run is kept for a later offer and the reason shown.
ResumeOutcome offerInterruptedRun(QWidget* owner, const DbConnection& connection,
                                  TestPersonRecord& person,
                                  const std::function<void(int runType)>& beforeRun);
