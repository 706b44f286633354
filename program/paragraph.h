#pragma once
// The drawing routines the screens share: the background bands and the program's own
// paragraph writer.

#include <QList>
#include <QString>
#include <functional>

class QPainter;

// One line of a paragraph: the characters [start, start + length) of the text.
struct ParagraphLine {
    int start = 0;
    int length = 0;
};

// Breaks a text into lines for a box of the given width. Words are separated by blanks;
// the text's last word is never measured and always joins the line being built; lines
// are drawn without their trailing blanks. `width` gives the width of a run of text.
QList<ParagraphLine> breakParagraph(const QString& text, int boxWidth,
                                    const std::function<int(const QString&)>& width);

// Writes the text with the painter's font from y = top between x = left and x = right;
// each line advances y by its measured height + 2. Returns the y below the last line.
int DoParagraphOut(const QString& text, QPainter& dc, int top, int left, int right);

// Three bands across the window: light blue above y = edge, a white line of 5, then the
// sand colour.
void DoPaintBands(QPainter& dc, int edge);

// Writes text with its cell's top-left corner at (x, y); with rightAligned the text ends
// at x instead.
void textAt(QPainter& dc, int x, int y, const QString& text, bool rightAligned = false);
