#pragma once
// Drawing the respondent's pages onto the test-run window's image: the instructions and
// the example (mode 1), the item page (mode 2) and the finish page (mode 4). Each page is
// composed off screen and copied in one step; its texts are then written onto the window.

#include "runstate.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

// The places of one item block whose top is `top`: the item's number ends at x = 90 and
// its text is wrapped in x = 100 to 550, both from top + 5; the answer row lies below the
// text (`textBottom`), its labels 2 pixels and its boxes 25 pixels below.
struct ItemBlockLayout {
    int top = 0;
    int textBottom = 0;
    int labelY = 0;
    QRect trueBox; // as recorded: 23 x 23 on the item pages, the bitmap's 24 x 24 for the example
    QRect falseBox;
};

// Measured with the item font alone, as the painter writes it.
ItemBlockLayout layoutItemBlock(const QString& text, int top, bool example);

// Composes the page of the model's mode onto the window image and records the boxes it
// draws in the run (index 1 for the example). The item page makes the target item
// current first.
void drawRespondentPage(QImage& window, TestRunState& rs);

// Draws the answer row of the example (mode 1) or the current item (mode 2) straight onto
// the window image; returns the area drawn.
QRect drawAnswerRow(QImage& window, const TestRunState& rs);

// Draws a side button's bitmap (pressed or not) at its place on the item page; returns the
// area drawn.
QRect drawSideButton(QImage& window, int bitmap);
