#pragma once
// The test-run window: a modal 800 x 600 window with a drawn title strip that shows one
// page set per window mode. Each mode has a paint routine and a command routine.

#include <QDialog>
#include <QImage>

class QPushButton;
class QComboBox;

class TestRunWindow : public QDialog {
    Q_OBJECT
  public:
    explicit TestRunWindow(QWidget* parent);

    QPushButton* continueButton() const { return m_continue; } // 1022
    QPushButton* backButton() const { return m_back; }         // 1021
    QPushButton* editButton() const { return m_edit; }         // 1013
    QComboBox* sectionList() const { return m_sections; }      // 1036

  signals:
    // Every window command as it arrives, before the page handles it.
    void commandIssued(int id);

  public slots:
    // A window command: a control id or a command posted by the keyboard filter.
    void command(int id);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void composePage(QImage& page);
    void hideButtons();
    // Mode 1: the instructions (page 1) or, back from the first item, the example (page 2).
    void enterInstructions();

    QPushButton* m_continue = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_edit = nullptr;
    QComboBox* m_sections = nullptr;
};

// The control font shared by the library's windows: "MS Sans Serif", height 16.
QFont controlFont();

// Draws the title strip at the top of every page.
void paintTitleStrip(QPainter& painter);
