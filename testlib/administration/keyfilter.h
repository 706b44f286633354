#pragma once
// The run's keyboard filter: during a run it turns answer and navigation keys pressed in
// the test-run window into window commands, posted to the window, and swallows the key.

struct TestRunState;

// Installs the filter for `run` (its window, mode and login flag), which must outlive it.
void installRunKeyFilter(TestRunState& run);
void removeRunKeyFilter();

// The command a key gives in window modes 1, 2 and 5, or 0 for a key that passes on.
int runCommandForKey(int key);
