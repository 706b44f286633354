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
TESSUTIL_EXPORT int cDoGetRegistryValue_Ex(const char* keyPath, const char* valueName, char* buffer);
TESSUTIL_EXPORT int cDoGetRegistryValueLocalMachine(const char* keyPath, const char* valueName,
                                                    char* buffer);
TESSUTIL_EXPORT int cDoSetRegistryValue(const char* keyPath, const char* valueName,
                                        const char* text);
}

class QPainter;
class QWidget;

extern "C" {
// Drawing and text output. Colours are 0x00BBGGRR values.
TESSUTIL_EXPORT int CDoCheckResolution(QWidget* window);
}
