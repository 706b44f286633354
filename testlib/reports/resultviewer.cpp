/*
 * Shows one section and keeps its own scroll position, counted in lines, in m_scroll; the scroll
 * bar only mirrors it. Bar actions, keys and the wheel all become requests to scrollRequest(),
 * which changes the position, shifts the pixels and repaints the uncovered strip. A section's
 * height is known only once its painter has run, so paintEvent() corrects the range afterwards.
 */
#include "resultviewer.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

ResultViewer::ResultViewer(SectionPainter paintSection, QWidget* parent)
    : QAbstractScrollArea(parent), m_paintSection(std::move(paintSection))
{
    setObjectName(QStringLiteral("DoViewResult"));
    setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    setFocusPolicy(Qt::StrongFocus); // a tab stop, and a click gives it the focus
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Qt no longer erases the viewport before painting, so paintEvent() must fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::ArrowCursor);
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(kViewerPageLines);
    setScrollRange();
    // This signal comes before the bar takes over its new value, which lets scrollBarAction()
    // replace the bar's own step.
    connect(bar, &QScrollBar::actionTriggered, this, &ResultViewer::scrollBarAction);
}

void ResultViewer::showSection(int section)
{
    m_section = section;
    // Reset before setScrollRange(), which reads both the line count and the position from it.
    m_scroll = ViewerScroll();
    setScrollRange();
    viewport()->update();
}

void ResultViewer::setScrollRange()
{
    // The bar's positions run from 0 to the start of the last page.
    QScrollBar* bar = verticalScrollBar();
    // Without the blocker the bar would report these changes as if the user had scrolled.
    const QSignalBlocker quiet(bar);
    bar->setRange(0, lastPageStart(m_scroll.totalLines));
    bar->setValue(m_scroll.position);
}

void ResultViewer::scrollRequest(int request, int thumb)
{
    const int change = applyScroll(m_scroll, request, thumb);
    {
        const QSignalBlocker quiet(verticalScrollBar());
        verticalScrollBar()->setValue(m_scroll.position);
    }
    if (change == 0)
        return;
    // The drawn content moves; only the strip it uncovers is painted anew, at once.
    QWidget* view = viewport();
    // Three lines down give dy = -36: in a view 400 high the strip is the bottom 36 pixels, from y
    // = 364. Two lines up give dy = 24 and a strip at the top.
    const int dy = -kViewerLineUnits * change;
    view->scroll(0, dy);
    const int h = view->height();
    QRect strip = dy < 0 ? QRect(0, h + dy, view->width(), -dy) : QRect(0, 0, view->width(), dy);
    // A jump larger than the view makes a strip that reaches outside it; the intersection reduces
    // that to the whole view.
    view->repaint(strip.intersected(view->rect()));
}

void ResultViewer::scrollBarAction(int action)
{
    QScrollBar* bar = verticalScrollBar();
    int request = SbEndScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = SbLineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = SbLineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = SbPageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = SbPageDown;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = SbTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = SbBottom;
        break;
    case QAbstractSlider::SliderMove:
        request = SbThumbTrack;
        break;
    default:
        break;
    }
    // During the signal sliderPosition() already holds the dragged place, while value() is still
    // the old one.
    scrollRequest(request, bar->sliderPosition());
    // The bar ends on the viewer's position, not on its own step.
    bar->setSliderPosition(m_scroll.position);
}

void ResultViewer::scrollContentsBy(int, int)
{
    // Scrolling is done by scrollRequest; the bar only reports requests.
}

void ResultViewer::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.fillRect(event->rect(), Qt::white);
    painter.setBackgroundMode(Qt::TransparentMode);
    // The top is negative once scrolled: position 5 starts the section at y = -60, above the
    // viewport.
    const int lines =
        m_paintSection ? m_paintSection(painter, m_section, -kViewerLineUnits * m_scroll.position)
                       : 0;
    if (lines != m_scroll.totalLines) {
        // The section's height at its first painting sets the range.
        m_scroll.totalLines = lines;
        // A section that turns out shorter must not leave the position beyond its last page.
        m_scroll.position = std::min(m_scroll.position, lastPageStart(lines));
        setScrollRange();
    }
}

void ResultViewer::keyPressEvent(QKeyEvent* event)
{
    const int request = scrollRequestForKey(event->key());
    // Keys that do not scroll go to the base class and are not accepted here.
    if (request < 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    scrollRequest(request, verticalScrollBar()->sliderPosition());
    event->accept();
}

void ResultViewer::wheelEvent(QWheelEvent* event)
{
    // Only the sign counts, so one event makes one request however far the wheel turned; a purely
    // horizontal turn does nothing.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        scrollRequest(WheelUp);
    else if (delta < 0)
        scrollRequest(WheelDown);
    event->accept();
}

void ResultViewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mousePressEvent(event);
}
