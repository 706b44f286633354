#pragma once
// The three screens of the main window. Each screen has a set-up routine, a paint routine
// and a command routine; the main window calls the current screen's.

#include <QString>

class QPainter;

// Start screen.
void setupStartScreen();
void paintStartScreen(QPainter& dc);
void startScreenCommand(int id);
// The notice under the start screen's picture: the rights notice, the build date and the
// utility library's version, and the developer's credit.
QString noticeText();

// New-test registration screen.
void setupRegistrationScreen();
void paintRegistrationScreen(QPainter& dc);
void registrationCommand(int id, int notification = 0);
// Leaves the registration screen: beep back on, child windows destroyed, buttons 90 and 91
// hidden, keyboard filter removed.
void leaveRegistrationScreen();

// Earlier-tests screen (the register of test persons).
void setupEarlierTestsScreen();
void paintEarlierTestsScreen(QPainter& dc);
void earlierTestsCommand(int id);
// A click on the header of list column `column`.
void earlierTestsColumnClick(int column);

// Commands shared by the screens.
void hideAllButtons();
void destroyChildWindows();
// Places a shared button (bottom of the z-order), gives it its caption and shows it.
void placeButton(int id, int captionId, int x, int y, int width, int height);
// Places the main window at the centre of the screen, 800 x 600.
void centreMainWindow();
// Makes the main window, its frame included, cover the whole screen: the backdrop of an
// on-screen run.
void coverScreenWithMainWindow();
// After a modal window of its own: the main window is the active window again, with the
// keyboard focus where it was.
void reactivateMainWindow();
// Repaints the whole client area.
void invalidateMainWindow();
