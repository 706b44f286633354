/*
 * Keeps a fixed set of push buttons as children of one window and finds each by its id less the
 * first id. The buttons start hidden and without size; placing one sets its text, geometry and
 * visibility together. Every click leaves through one signal that carries the id, so a receiver
 * needs no button pointer.
 */
#include "sharedbuttons.h"

#include "commands.h"
#include "pstrings.h"

#include <QPushButton>

SharedButtons::SharedButtons(QWidget* window, const QFont& font) : QObject(window)
{
    for (int i = 0; i < kButtonCount; ++i) {
        const int id = kFirstButtonId + i;
        auto* button = new QPushButton(window);
        button->setObjectName(QStringLiteral("id%1").arg(id));
        button->setFont(font);
        button->setGeometry(0, 0, 0, 0);
        button->hide();
        if (id == CmdButton91)
            button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [this, id] { emit clicked(id); });
        m_buttons[static_cast<size_t>(i)] = button;
    }
}

SharedButtons::~SharedButtons()
{
    // The window is the buttons' parent and may have deleted them already; the QPointer is then
    // null and the delete does nothing.
    for (auto& button : m_buttons)
        delete button.data();
}

QPushButton* SharedButtons::button(int id) const
{
    const int slot = id - kFirstButtonId;
    // Id 89 gives slot -1 and id 95 slot 5, both outside the array.
    if (slot < 0 || slot >= kButtonCount)
        return nullptr;
    return m_buttons[static_cast<size_t>(slot)];
}

void SharedButtons::place(int id, int captionId, int x, int y, int width, int height)
{
    QPushButton* b = button(id);
    if (!b)
        return;
    b->setText(pStr(captionId));
    // The window is no dialog: a button's "&" letter underlines, the accelerators act.
    b->setShortcut(QKeySequence());
    b->setGeometry(x, y, width, height);
    b->show();
}

void SharedButtons::setShown(int id, bool shown)
{
    if (QPushButton* b = button(id))
        b->setVisible(shown);
}

void SharedButtons::hideAll()
{
    for (auto& b : m_buttons)
        if (b)
            b->hide();
}
