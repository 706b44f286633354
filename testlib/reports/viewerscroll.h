#pragma once
// The result viewer's scrolling as values: the position and the section's height in scroll
// lines of 12 units, a page of 30 lines, and how each scroll request moves the position.

// Scroll requests, numbered as the scroll bar's classic requests, and the viewer's two
// private requests of the mouse wheel.
enum ScrollRequest : int {
    SbLineUp = 0,
    SbLineDown = 1,
    SbPageUp = 2,
    SbPageDown = 3,
    SbThumbPosition = 4,
    SbThumbTrack = 5,
    SbTop = 6,
    SbBottom = 7,
    SbEndScroll = 8,
    WheelUp = 922,
    WheelDown = 923,
};

constexpr int kViewerLineUnits = 12; // logical units of one scroll line
constexpr int kViewerPageLines = 30; // lines of one page
constexpr int kViewerPageMove = 32;  // lines that Page Up and Page Down move

struct ViewerScroll {
    int position = 0;   // the first line in view
    int totalLines = 0; // the section's height in lines, as it returned at its last painting
};

// The movement a request asks for, before it is kept within the section; `thumb` is the
// scroll bar's thumb position for the thumb requests.
int scrollMovement(const ViewerScroll& scroll, int request, int thumb = 0);

// The start of the last page: the highest position (0 for a section of 30 lines or fewer).
int lastPageStart(int totalLines);

// Applies a request: the new position is kept within 0 and the start of the last page.
// Returns the change of the position (0 when it stays).
int applyScroll(ViewerScroll& scroll, int request, int thumb = 0);

// The request of a key (Page Up, Page Down, End, Home, Up, Down), -1 for other keys.
int scrollRequestForKey(int qtKey);
