#pragma once
// The main window of KESTRIN (window class "APPLIKATION", title "KESTRIN"): a fixed
// 800 x 600 window that shows one screen at a time and passes every command to the
// current screen.

#include <QWidget>

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    MainWindow();

  public slots:
    // A command: a shared button's id, an accelerator's command or a screen's own.
    void command(int id, int notification = 0);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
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

// Creates the main window and runs the start-up sequence (fonts, buttons, connection,
// login, start screen). Returns the shown window, or nullptr when the start-up failed
// (the window is then destroyed again).
MainWindow* createMainWindow();
// Destroys the main window; its shutdown disconnects, destroys the buttons and fonts and
// ends the message loop.
void destroyMainWindow();
