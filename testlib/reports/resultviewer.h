#pragma once
// The result viewer: a child window of the result page (object name "DoViewResult") that
// shows one report section at a time and scrolls it by lines of 12 pixels with its scroll
// bar, the keys Page Up, Page Down, Home, End, Up and Down, and the mouse wheel. Scrolling
// moves what is drawn and paints only the uncovered strip anew.

#include "viewerscroll.h"

#include <QAbstractScrollArea>
#include <functional>

class QPainter;

// Draws section `section` (1..9) on the viewer's painter from y = `top` and returns the
// section's height in scroll lines.
using SectionPainter = std::function<int(QPainter& painter, int section, int top)>;

class ResultViewer : public QAbstractScrollArea {
    Q_OBJECT
  public:
    ResultViewer(SectionPainter paintSection, QWidget* parent);

    // Shows another section from its top; its range is set at its first painting.
    void showSection(int section);
    int section() const { return m_section; }
    const ViewerScroll& scroll() const { return m_scroll; }

    // A scroll request (ScrollRequest); `thumb` for the thumb requests.
    void scrollRequest(int request, int thumb = 0);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void setScrollRange();
    void scrollBarAction(int action);

    SectionPainter m_paintSection;
    int m_section = 1;
    ViewerScroll m_scroll;
};
