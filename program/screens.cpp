// What the screens share: the shared buttons, the per-screen child windows and the
// placing of the main window.
#include "screens.h"
#include "appstate.h"
#include "pstrings.h"

#include <QPushButton>
#include <QWidget>

void hideAllButtons()
{
    for (auto& button : app().buttons)
        if (button)
            button->hide();
}

void destroyChildWindows()
{
    for (auto& child : app().childWindows) {
        if (QWidget* w = child.data()) {
            // A child may be handling the key that led here: it goes when that is done.
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        child = nullptr;
    }
}

void placeButton(int id, int captionId, int x, int y, int width, int height)
{
    QPushButton* button = sharedButton(id);
    if (!button)
        return;
    button->setText(pStr(captionId));
    // The window is no dialog: a button's "&" letter underlines, the accelerators act.
    button->setShortcut(QKeySequence());
    button->setGeometry(x, y, width, height);
    button->lower();
    button->show();
}

void centreMainWindow()
{
    ProgramState& a = app();
    if (!a.mainWindow)
        return;
    a.mainWindow->setFixedSize(800, 600);
    a.mainWindow->move(a.screenWidth / 2 - 400, a.screenHeight / 2 - 300);
}

void coverScreenWithMainWindow()
{
    ProgramState& a = app();
    QWidget* window = a.mainWindow;
    if (!window)
        return;
    // The whole window, frame included, covers the screen.
    const QSize frame = window->frameGeometry().size() - window->size();
    window->setFixedSize(a.screenWidth - frame.width(), a.screenHeight - frame.height());
    window->move(0, 0);
}

void invalidateMainWindow()
{
    if (QWidget* w = app().mainWindow)
        w->update(0, 0, w->width(), w->height());
}

void reactivateMainWindow()
{
    if (QWidget* w = app().mainWindow)
        if (w->isVisible())
            w->activateWindow();
}
