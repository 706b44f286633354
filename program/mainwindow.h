#pragma once
// The main window of KESTRIN (window class "APPLIKATION", title "KESTRIN"): a fixed
// 800 x 600 window that shows one screen at a time, a page of its stack, and passes every
// command (shared button, accelerator) to the current screen. It owns the shared buttons,
// switches the screens when one asks for another, and offers a run that the last start
// left unfinished before a start-screen command begins its database work.

#include "screen.h"

#include <QWidget>
#include <array>

class EarlierTestsScreen;
class QPushButton;
class QStackedWidget;
class RegistrationScreen;
class SharedButtons;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    MainWindow();

    ScreenId currentScreen() const;
    RegistrationScreen* registrationScreen() const;
    EarlierTestsScreen* earlierTestsScreen() const;
    // The shared button with the given id (90 to 94).
    QPushButton* sharedButton(int id) const;

    // The start-up sequence (fonts, buttons, connection, login, start screen); false when
    // it failed.
    bool startUp();
    // A run that the program left unfinished, continued or discarded; true when one was
    // continued (and so the next screen chosen).
    bool resumeInterruptedRun();
    // Shutdown: the current screen is left, the shared buttons go.
    void shutDown();

  public slots:
    // A command: a shared button's id or an accelerator's command, for the current screen.
    void command(int id);
    // Leaves the current screen and sets up `next`.
    void showScreen(ScreenId next);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void createScreens();
    Screen* screen(ScreenId id) const;
    // Before a start-screen command's database work: the connection restored when the
    // server or the network broke it, and an unfinished run offered. False when the command
    // cannot go on.
    bool readyForDatabaseWork();
    void beginNewTest();
    void openEarlierTests();

    QStackedWidget* m_stack = nullptr;
    SharedButtons* m_buttons = nullptr;
    std::array<Screen*, 3> m_screens{};
};

// The launch: one copy per user, the screen size, the main window, the message loop.
// Returns the exit code (0).
int launch();

// Takes the per-user lock "KESTRIN"; false when another copy holds it.
bool takeInstanceLock();
// Whether a screen of this size can show the program.
bool screenLargeEnough(int width, int height);
// The screen-size check of the launch: false after message 90 when the screen is smaller
// than 800 x 600.
bool checkScreen(int width, int height);

// Creates the main window and runs the start-up sequence. Returns the shown window, or
// nullptr when the start-up failed (the window is then destroyed again).
MainWindow* createMainWindow();
// Destroys the main window; its shutdown disconnects, destroys the buttons and fonts and
// ends the message loop.
void destroyMainWindow();
