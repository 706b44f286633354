#pragma once
// The steps of the person and answer inserts, shared by the single inserts and by the store
// of a completed run (inside the data store only). None of them commits; the caller does.

#include "datastore.h"

// Steps 1 and 2 of the person insert: EXTRA2 and a new ID in the run's person copy.
// Code 1, or 0 with noPersonId when no ID could be allocated.
DbResult preparePersonInsert(TestRunState& run);
// Inserts the run's person copy as its PERSONALDATA row. 1 or 0.
DbResult insertPersonRow(TestRunState& run);
// Inserts the run's answer row for the person copy's ID with today's date. 1 or 0.
DbResult insertAnswerRow(TestRunState& run);
// Whether the run has response times and the database a table for them (an installation
// not yet upgraded has none: its runs are stored without times). Asked outside the
// transaction.
bool responseTimesKept(const TestRunState& run);
// Inserts the run's response times for the person copy's ID. 1 or 0.
DbResult insertResponseTimeRows(TestRunState& run);
