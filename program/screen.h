#pragma once
// A screen of the main window: one page of the main window's stack, a widget that owns its
// controls and key filters and paints its own background. While it is current the main
// window hands it every command (a shared button's id or an accelerator's command) through
// command(); the screen asks for another screen with screenWanted().

#include "appstate.h"

#include <QFont>
#include <QSize>
#include <QWidget>

class SharedButtons;

enum class ScreenId { Start = 0, Registration = 1, EarlierTests = 2 };

// What the main window hands each screen: the program's connection and current test person,
// the fonts, the screen size read at start-up, the start-up directory and the test library's
// entry.
struct ScreenContext {
    const DbConnection* connection = nullptr;
    TestPersonRecord* person = nullptr;
    QFont interfaceFont;
    QFont listFont;
    QSize screenSize;
    QString startDirectory;
    const TestRunEntry* testRunEntry = nullptr;
};

class Screen : public QWidget {
    Q_OBJECT
  public:
    Screen(SharedButtons& buttons, const ScreenContext& context, QWidget* parent);

    // Set-up, each time the screen becomes current: its controls, its buttons, the focus.
    virtual void enter() = 0;
    // Left for another screen: the controls made at set-up go, its buttons are hidden.
    virtual void leave() {}

  public slots:
    // A command: a shared button's id, an accelerator's command or a control's own.
    virtual void command(int id) = 0;

  signals:
    // Asks the main window to make another screen current.
    void screenWanted(ScreenId next);

  protected:
    SharedButtons& buttons() const { return m_buttons; }
    const ScreenContext& context() const { return m_context; }

  private:
    SharedButtons& m_buttons;
    ScreenContext m_context;
};

// Placing the main window (the window a screen is in).
// At the centre of the screen, 800 x 600.
void centreWindow(QWidget* window, QSize screen);
// The whole window, frame included, covers the screen: the backdrop of an on-screen run.
void coverScreenWith(QWidget* window, QSize screen);
// After a modal window of its own: the window is the active window again, with the
// keyboard focus where it was.
void reactivateWindow(QWidget* window);
// Destroys a control made at set-up; a control may be handling the key that led here, so it
// goes when that is done, and is nameless until then.
void destroyControl(QWidget* control);
