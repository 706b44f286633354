/*
 * Turns scroll requests and keys into changes of the viewer's position, counted in lines. A
 * request first becomes an unbounded movement, which applyScroll then limits to the section and
 * stores.
 */
#include "viewerscroll.h"

#include <Qt>
#include <algorithm>

int scrollMovement(const ViewerScroll& scroll, int request, int thumb)
{
    switch (request) {
    case SbLineUp:
        return -1;
    case SbLineDown:
        return 1;
    case SbPageUp:
        return -kViewerPageMove;
    case SbPageDown:
        return kViewerPageMove;
    case SbThumbPosition:
    case SbThumbTrack:
        return thumb - scroll.position;
    case SbTop:
        return -scroll.position;
    case SbBottom:
        // Deliberately overshoots to totalLines; the clamp in applyScroll brings it back to the
        // last page.
        return scroll.totalLines - scroll.position;
    case WheelUp:
        return -5;
    case WheelDown:
        return 5;
    default:
        return 0;
    }
}

int lastPageStart(int totalLines)
{
    return std::max(0, totalLines - kViewerPageLines);
}

int applyScroll(ViewerScroll& scroll, int request, int thumb)
{
    const int wanted = scroll.position + scrollMovement(scroll, request, thumb);
    // With 50 lines at position 10, Page Down wants 42, gets 20 and returns 10. lastPageStart is
    // never negative, as std::clamp needs.
    const int next = std::clamp(wanted, 0, lastPageStart(scroll.totalLines));
    const int change = next - scroll.position;
    scroll.position = next;
    return change;
}

int scrollRequestForKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp:
        return SbPageUp;
    case Qt::Key_PageDown:
        return SbPageDown;
    case Qt::Key_End:
        return SbBottom;
    case Qt::Key_Home:
        return SbTop;
    case Qt::Key_Up:
        return SbLineUp;
    case Qt::Key_Down:
        return SbLineDown;
    default:
        return -1;
    }
}
