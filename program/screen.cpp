// What the screens share: the screen base and the placing of the main window.
#include "screen.h"

Screen::Screen(SharedButtons& buttons, const ScreenContext& context, QWidget* parent)
    : QWidget(parent), m_buttons(buttons), m_context(context)
{
    setFont(context.interfaceFont);
}

void centreWindow(QWidget* window, QSize screen)
{
    if (!window)
        return;
    window->setFixedSize(800, 600);
    window->move(screen.width() / 2 - 400, screen.height() / 2 - 300);
}

void coverScreenWith(QWidget* window, QSize screen)
{
    if (!window)
        return;
    // The whole window, frame included, covers the screen.
    const QSize frame = window->frameGeometry().size() - window->size();
    window->setFixedSize(screen.width() - frame.width(), screen.height() - frame.height());
    window->move(0, 0);
}

void reactivateWindow(QWidget* window)
{
    if (window && window->isVisible())
        window->activateWindow();
}

void destroyControl(QWidget* control)
{
    if (!control)
        return;
    control->hide();
    control->setObjectName(QString());
    control->deleteLater();
}
