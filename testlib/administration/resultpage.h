#pragma once
// The result page, mode 3 of the test-run window: the person's header on the page's bands,
// the section list, the result viewer and the buttons "Udskriv", "Rediger information" and
// "Tilbage". The answers are scored once, when the page is entered; editing the person
// afterwards changes the header, not the scores.

#include "records.h"
#include "scorerecord.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>

class QPainter;
struct PrintTarget;
class ResultViewer;
class TestRunWindow;

// Where the page's controls lie for a client size w x h.
struct ResultPageLayout {
    QRect viewer, print, back, edit;
};
ResultPageLayout resultPageLayout(QSize client);

// The working area's bottom: the y just below the desktop's usable area.
int workAreaBottom();

class ResultPage : public QObject {
    Q_OBJECT
  public:
    // Enters the page on the window: creates the viewer, places the window and the
    // controls, fills the list, scores the window's run's answers and shows section 1.
    explicit ResultPage(TestRunWindow& window);

    // The window's commands in this mode: 1 and 1022 print, 1013 edits the person; leaving
    // (2, 1021) is the window's.
    void command(int id);
    // Lays the page out for the window's client size.
    void layout(QSize client);
    // Draws the bands and the person's header onto the page image.
    void paint(QPainter& painter, QSize client) const;

    ResultViewer* viewer() const { return m_viewer; }
    const ScoreRecord& scores() const { return m_scores; }

  private:
    void chooseSection(int index);
    void print();
    // REPORT_PRINTED for the chosen sections and printer; false (told) when it cannot be
    // written, and the report is then not printed.
    bool recordPrint(const QByteArray& selection, const PrintTarget& target);

    TestRunWindow& m_window;
    ResultViewer* m_viewer = nullptr;
    ScoreRecord m_scores;
};

// The warnings the header adds for the person's stored codes that lie outside their ranges
// (sex, inpatient status), each naming the value and how it was scored; empty when none.
QStringList resultPageWarnings(const TestPersonRecord& person);

// Draws the page's bands and the person's header: light blue down to h - 80, a white strip
// of 5 and beige below, the title strip, then name, sex, age, test date and remarks, and the
// person ID of a stored person beside the name (below it, at the right, when the name is long).
void drawResultPageBackground(QPainter& painter, int clientHeight, const TestPersonRecord& person);
