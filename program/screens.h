#pragma once
// The three screens of the main window. Each screen has a set-up routine, a paint routine
// and a command routine; the main window calls the current screen's.

#include <QString>

class QPainter;

// Start screen.
void DoSetupStartScreen();
void DoPaintStartScreen(QPainter& dc);
void DoStartScreenCommand(int id);
// The notice under the start screen's picture: the rights notice, the build date and the
// utility library's version, and the developer's credit.
QString DoNoticeText();

// New-test registration screen.
void DoSetupRegistrationScreen();
void DoPaintRegistrationScreen(QPainter& dc);
void DoRegistrationCommand(int id, int notification = 0);
// Leaves the registration screen: beep back on, child windows destroyed, buttons 90 and 91
// hidden, keyboard filter removed.
void DoLeaveRegistrationScreen();

// Earlier-tests screen (the register of test persons).
void DoSetupEarlierTestsScreen();
void DoPaintEarlierTestsScreen(QPainter& dc);
void DoEarlierTestsCommand(int id);
// A click on the header of list column `column`.
void DoEarlierTestsColumnClick(int column);

// Commands shared by the screens.
void DoHideAllButtons();
void DoDestroyChildWindows();
// Places a shared button (bottom of the z-order), gives it its caption and shows it.
void DoPlaceButton(int id, int captionId, int x, int y, int width, int height);
// Places the main window at the centre of the screen, 800 x 600.
void DoCentreMainWindow();
// Makes the main window, its frame included, cover the whole screen: the backdrop of an
// on-screen run.
void DoCoverScreenWithMainWindow();
// After a modal window of its own: the main window is the active window again, with the
// keyboard focus where it was.
void DoReactivateMainWindow();
// Repaints the whole client area.
void DoInvalidateMainWindow();
