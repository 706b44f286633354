#pragma once
// The utility library's exported interface: wrapped text output, shape painting,
// display depth, dates, rounding, substrings, registry access, the scrambler and
// the version number.

#include "tessutil_export.h"

extern "C" {

// Dates, numbers, strings.
TESSUTIL_EXPORT int DoCheckIntDate(int yyyymmdd);
TESSUTIL_EXPORT char* DoStrMid(char* dest, const char* src, int start, int count);
TESSUTIL_EXPORT int cDoRound(double value);
TESSUTIL_EXPORT int cDoDllVersion();
TESSUTIL_EXPORT int DoEnCryptStr(char* text, int key1, int key2);
TESSUTIL_EXPORT int DoDeCryptStr(char* text, int key1, int key2);
TESSUTIL_EXPORT int cDoCalc1(char* text, int key1, int key2);
TESSUTIL_EXPORT int cDoCalc2(char* text, int key1, int key2);
TESSUTIL_EXPORT int DoOneToA(char* text);
TESSUTIL_EXPORT int DoAToOne(char* text);
TESSUTIL_EXPORT int cDoRND();

// Registry: the current user's settings and the installation's settings.
TESSUTIL_EXPORT int cDoGetRegistryValue_Ex(const char* keyPath, const char* valueName,
                                           char* buffer);
TESSUTIL_EXPORT int cDoGetRegistryValueLocalMachine(const char* keyPath, const char* valueName,
                                                    char* buffer);
TESSUTIL_EXPORT int cDoSetRegistryValue(const char* keyPath, const char* valueName,
                                        const char* text);
}

class QPainter;
class QWidget;
namespace tessutil {
struct DeviceContext;
}

extern "C" {
// Drawing and text output on a device context (a painter with its text alignment and device
// kind, devicecontext.h) or on a painter alone. Coordinates are logical units of the
// painter; colours are 0x00BBGGRR values (red in the lowest byte). Texts are UTF-8.

// Wrapped text output: writes (draw non-zero) or only measures (draw 0) the text from
// topY within leftX..rightX, continuation lines at continuationX when it is non-zero, and
// returns the y just below the last line, with the context's alignment. See tessutil::textOut.
TESSUTIL_EXPORT int cDoTextOut(tessutil::DeviceContext* dc, int topY, const char* text, int leftX,
                               int rightX, int draw, int continuationX);
// Colour bits per pixel of the window's display (8 asks for a palette).
TESSUTIL_EXPORT int CDoCheckResolution(QWidget* window);
// A rectangle in the painter's pen, filled with the colour. Returns 0.
TESSUTIL_EXPORT int DoPaintRectangle(QPainter* dc, int left, int top, int width, int height,
                                     int color);
// A circle in the painter's pen, filled with the colour. Returns 0.
TESSUTIL_EXPORT int DoPaintCircle(QPainter* dc, int left, int top, int diameter, int color);
// A filled rectangle with a raised edge of depth 0..3 (above 3 draws as 3). Returns 0.
TESSUTIL_EXPORT int DoPaintFrame3D(QPainter* dc, int left, int top, int width, int height,
                                   int color, int depth);
// Vertical grid lines for the values first..last in steps of step, spread evenly over
// width and labelled above the band; dark non-zero draws them black, else grey. Returns the
// spacing between the lines. Leaves the context's alignment TaLeft.
TESSUTIL_EXPORT int cDoBackgroundGrid(tessutil::DeviceContext* dc, int left, int top, int width,
                                      int height, int first, int last, int step, int dark);
}

namespace tessutil {
// The number cDoRND gives during the clock's second `seconds`: the first value of the
// generator seeded with it, modulo 9999.
TESSUTIL_EXPORT int randomForSecond(long long seconds);
} // namespace tessutil
