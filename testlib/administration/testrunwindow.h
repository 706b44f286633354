#pragma once
// The test-run window: a modal 800 x 600 window with a drawn title strip that shows one
// page set per window mode. Each mode has a paint routine and a command routine.

#include "paperform.h"
#include "runstate.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <deque>
#include <functional>

class QPushButton;
class QComboBox;
class ResultPage;

class TestRunWindow : public QDialog {
    Q_OBJECT
  public:
    // Shows `run`, which the window reads and changes until it is destroyed.
    TestRunWindow(TestRunState& run, QWidget* parent);

    // The run the window shows.
    TestRunState& run() const { return m_run; }

    QPushButton* continueButton() const { return m_continue; } // 1022
    QPushButton* backButton() const { return m_back; }         // 1021
    QPushButton* editButton() const { return m_edit; }         // 1013
    QComboBox* sectionList() const { return m_sections; }      // 1036
    // The result page while the window is in mode 3.
    ResultPage* resultPage() const { return m_result; }

    // Pauses last their length times this factor (1 by default); reachable by name from
    // code that sees the window only as a widget.
    Q_INVOKABLE void setPauseScale(double factor) { m_pauseScale = factor; }
    // The clock the response times are measured with, in milliseconds: the window's steady
    // clock unless another is set here.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    // No pause runs, no input waits and no redraw is due.
    bool isSettled() const;
    // What the window shows in the respondent's modes and on the paper form.
    const QImage& screenImage() const { return m_screen; }

  signals:
    // Every window command as it arrives, before the page handles it.
    void commandIssued(int id);
    // A full redraw of the page has been put on the window image.
    void redrawn();

  public slots:
    // A window command: a control id or a command posted by the keyboard filter.
    void command(int id);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // A command or a click, as it waits while a pause runs.
    struct Input {
        int command = 0;
        QPoint click;
    };
    void handle(const Input& input);
    void composePage(QImage& page);
    void hideButtons();
    // Lays out the buttons of the mode just entered, focuses and redraws the whole window.
    void enterMode();
    void enterPaperFormPage();
    void enterResultPage();
    void carryOut(const PageEffects& effects);
    void carryOut(const PaperEffects& effects);
    void showDrawn(const QRect& area);
    void requestRedraw();
    void redrawNow();
    void endPause();
    bool showsScreenImage() const;
    qint64 now() const;

    TestRunState& m_run;
    QPushButton* m_continue = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_edit = nullptr;
    QComboBox* m_sections = nullptr;

    QImage m_screen; // the window's content in modes 1, 2, 4 and 5
    PaperFormLayout m_paperLayout;
    double m_pauseScale = 1.0;
    QTimer m_pause; // runs while a pause lasts
    std::function<void()> m_afterPause;
    QElapsedTimer m_steady;
    std::function<qint64()> m_now;
    std::deque<Input> m_waiting; // input that arrived during a pause, in order
    bool m_redrawDue = false;
    ResultPage* m_result = nullptr;
};

// The control font shared by the library's windows: "MS Sans Serif", height 16.
QFont controlFont();

// Draws the title strip at the top of every page.
void paintTitleStrip(QPainter& painter);
