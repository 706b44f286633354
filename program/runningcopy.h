#pragma once
// One copy of the program per user. The copy that runs holds the lock file and listens on a
// local socket beside it, in the user's own runtime folder; a later start that finds the
// lock taken asks that copy, through the socket, to bring its window to the front, and
// then ends without showing anything.

#include <QString>

// The folder of the lock file and the socket: the user's runtime folder (the temporary
// folder where there is none).
QString instanceFolder();

// The running copy: listens for later starts. Each request brings the program to the front
// (bringProgramToFront) and is answered. False when the socket could not be set up; the
// program then runs on without it.
bool listenForLaterCopies();
// Closes the socket (the end of the program, or a test).
void stopListening();

// A later start: asks the running copy to come to the front and waits for its answer, at
// most timeoutMs. True when it answered.
bool callRunningCopy(int timeoutMs = 3000);

// Shows the program's window in front: the main window restored when minimized and raised,
// and over it the window that holds the program's modal loop (a dialog, the test-run window
// or a message), which gets the keyboard. Before the main window exists (the login at
// start-up) the modal window alone.
void bringProgramToFront();
