#pragma once
// The paper-form grid (window mode 5) as values: the grid's layout, the cursor and the
// answers, and each key, command and click as a transition that returns what the window
// must draw.

#include "questionnaire.h"

#include <QPoint>
#include <QRect>
#include <array>

// The grid's places in window coordinates (the panel lies at (10,30) in the window).
struct PaperFormLayout {
    // Item i's true circle (20 x 20); its false circle starts 19 pixels further right.
    std::array<QRect, kItemCount + 1> trueCircle{};
    // Item i's number: the point where its right-aligned text ends, at the line's top.
    std::array<QPoint, kItemCount + 1> numberEnd{};
    QRect falseCircle(int item) const { return trueCircle[item].translated(19, 0); }
    // The 38 x 20 pixels that the cursor recolours on the item.
    QRect cursorArea(int item) const { return QRect(trueCircle[item].topLeft(), QSize(38, 20)); }
};

constexpr QPoint kPaperPanelOrigin(10, 30);

// The layout with the numbers' line top computed from the number font's line height
// (height plus external leading).
PaperFormLayout paperFormLayout(int numberLineHeight);

// What the window draws after a transition on the paper form.
struct PaperEffects {
    int circlesOf = 0;     // the item whose two circles are drawn again
    int cursorFrom = 0;    // the cursor is hidden on this item ...
    int cursorTo = 0;      // ... and shown on this one
    int endRun = -1;       // the run ends with this result
    bool toResult = false; // the result page follows
    bool redraw = false;   // the whole page anew: a keying begun, or the differences shown
};

// Where a click lands: the item and the answer it enters (0 for both when it hits nothing).
struct PaperHit {
    int item = 0;
    char answer = 0;
};
PaperHit paperFormHit(QPoint p, const PaperFormLayout& layout);

// Entering the page: mode 5, cursor on item 1, highest item 0.
void enterPaperForm(RunModel& m);
// A new run's form, keyed twice or once.
void beginKeying(RunModel& m, bool twice);

// A left click at window point p.
PaperEffects paperFormClick(RunModel& m, QPoint p, const PaperFormLayout& layout);
// A window command in mode 5; commands the page does not list do nothing. While the keyings'
// differences are settled, the answer keys and clicks change only items that differ, the
// arrows go from difference to difference, and the run is stored only once every
// difference is settled.
PaperEffects paperFormCommand(RunModel& m, int id, const PaperFormLayout& layout, RunServices& s);
