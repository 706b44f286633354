#pragma once
// The test-run window's bitmaps, by resource number: the answer boxes and side buttons of
// the item pages and the answer circles of the paper form. Drawn once, crisp (no
// smoothing), so that their white is pure white and their ground the page's colour.

#include <QImage>

// 214 empty answer box, 208 checked, 116 and 117 the same in grey (24 x 24);
// 211 "Tilbage", 213 "Hjælp", 212 "Næste" side buttons and 219, 218, 220 pressed (84 x 44);
// 217 "R" and 221 "F" in a white circle, 223 and 225 filled (20 x 20 on light blue).
// An unknown number gives a null image.
const QImage& runBitmap(int id);
