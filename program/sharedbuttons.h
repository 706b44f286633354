#pragma once
// The five shared push buttons of the main window (ids 90 to 94): created once, hidden, as
// children of the main window; each screen gives them its captions and places and shows the
// ones it uses. A click is the command of the button's id.

#include <QObject>
#include <QPointer>
#include <array>

class QFont;
class QPushButton;
class QWidget;

constexpr int kFirstButtonId = 90;
constexpr int kButtonCount = 5;

class SharedButtons : public QObject {
    Q_OBJECT
  public:
    // Creates the buttons on `window` with the interface font; id 91 is the default button.
    SharedButtons(QWidget* window, const QFont& font);
    // The buttons go with it.
    ~SharedButtons() override;
    SharedButtons(const SharedButtons&) = delete;
    SharedButtons& operator=(const SharedButtons&) = delete;

    // The button with the given id (90 to 94), or nullptr.
    QPushButton* button(int id) const;
    // Gives a button its caption (a string of the table), places and shows it.
    void place(int id, int captionId, int x, int y, int width, int height);
    void setShown(int id, bool shown);
    void hideAll();

  signals:
    void clicked(int id);

  private:
    std::array<QPointer<QPushButton>, kButtonCount> m_buttons{};
};
