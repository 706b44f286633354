#pragma once
// Drawing the paper-form grid onto the test-run window's image: the whole page composed off
// screen, and the direct draws of an answer (the item's two circles) and of the yellow
// cursor.

#include "paperform.h"

#include <QImage>

// The grid's layout with the number font's line height.
PaperFormLayout currentPaperFormLayout();

// Composes the 800 x 800 page (help text, grid, cursor) and copies it onto the window image;
// records the circles in the run state.
void drawPaperFormPage(QImage& window, TestRunState& rs, const PaperFormLayout& layout);

// Draws the item's two circles as its answer shows them; returns the area drawn.
QRect drawPaperCircles(QImage& window, const RunModel& m, const PaperFormLayout& layout, int item);

// Shows (white turns yellow) or hides (yellow turns white) the cursor on the item; returns
// the area changed.
QRect drawPaperCursor(QImage& window, const PaperFormLayout& layout, int item, bool show);
