#pragma once
// Drawing the paper-form grid onto the test-run window's image: the whole page composed off
// screen, and the direct draws of an answer (the item's two circles) and of the yellow
// cursor.

#include "paperform.h"

#include <QImage>

// The help text (string 704, Arial 15) in panel coordinates: from y 10, wrapped between
// x 10 and 770, the panel's whole width inside its margins: its lines end above the grid's
// first row (wrapped over the grid's width alone, from x 150, the last would run under it).
constexpr int kPaperHelpTop = 10;
constexpr int kPaperHelpLeft = 10;
constexpr int kPaperHelpRight = 770;

// A form keyed twice: its title line in the title strip from this x, and beside each item,
// right of its circles, the note of both keyings' answers where they differ.
constexpr int kKeyingTitleLeft = 120;
QRect keyingNoteArea(const PaperFormLayout& layout, int item);

// The grid's layout with the number font's line height.
PaperFormLayout currentPaperFormLayout();

// Composes the 800 x 800 page (help text, grid, cursor) and copies it onto the window image;
// records the circles in the run.
void drawPaperFormPage(QImage& window, TestRunState& rs, const PaperFormLayout& layout);

// Draws the item's two circles as its answer shows them (and, while the keyings' differences
// are settled, its note); returns the area drawn.
QRect drawPaperCircles(QImage& window, const RunModel& m, const PaperFormLayout& layout, int item);

// Shows (white turns yellow) or hides (yellow turns white) the cursor on the item; returns
// the area changed.
QRect drawPaperCursor(QImage& window, const PaperFormLayout& layout, int item, bool show);
