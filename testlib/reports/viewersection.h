#pragma once
// The result viewer's drawing of one report section: in the window's pixels, from the left
// margin 50 within a right bound of 600, with the section's offset below the top.

#include "records.h"
#include "scorerecord.h"

#include <QByteArrayView>

class QPainter;
struct ResponseTimes;

// Draws section 1..10 from y = top (-12 x the scroll position); returns its height in scroll
// lines (0 for a section that cannot be drawn).
int drawViewerSection(QPainter& painter, int section, int top, const TestPersonRecord& person,
                      const ScoreRecord& scores, QByteArrayView answers,
                      const ResponseTimes* times = nullptr);
