#pragma once
// The scoring-form dialog (dialog 203): the test is taken on screen (choice 1) or keyed in
// from a paper form (choice 2).

class QFont;
class QWidget;

// Runs the dialog modally, owned by `owner`, its controls in `font`. Returns 1 when it was
// confirmed with a choice (then in `choice`), 0 when it was cancelled.
int scoringFormDialog(QWidget* owner, const QFont& font, int& choice);
