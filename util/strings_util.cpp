// Substrings, the reversible scrambler, and digits turned into letters and back.
#include "tessutil.h"

#include <algorithm>
#include <cstring>

extern "C" {

char* DoStrMid(char* dest, const char* src, int start, int count)
{
    if (!dest || !src)
        return dest;
    if (start < 0 || count < 0) {
        dest[0] = '\0';
        return dest;
    }
    // Copies at most count characters from the start position, stopping at the end of the
    // source, and fills up to the count-th position with NULs: dest holds count + 1 bytes.
    const size_t length = std::strlen(src);
    size_t copied = 0;
    if (static_cast<size_t>(start) < length) {
        const size_t available = length - static_cast<size_t>(start);
        copied = std::min(available, static_cast<size_t>(count));
        std::memcpy(dest, src + start, copied);
    }
    std::memset(dest + copied, 0, static_cast<size_t>(count) - copied + 1);
    return dest;
}

// One routine under four names: XOR each byte with the low five bits of (key1 + i) * key2.
// Applied twice with the same keys it gives back the text.
int DoEnCryptStr(char* text, int key1, int key2)
{
    if (!text)
        return -1;
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < n; ++i) {
        const unsigned factor = static_cast<unsigned>(key1) + static_cast<unsigned>(i);
        const unsigned mask = (factor * static_cast<unsigned>(key2)) & 0x1fu;
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ mask);
    }
    return 0;
}

int DoDeCryptStr(char* text, int key1, int key2)
{
    return DoEnCryptStr(text, key1, key2);
}
int cDoCalc1(char* text, int key1, int key2)
{
    return DoEnCryptStr(text, key1, key2);
}
int cDoCalc2(char* text, int key1, int key2)
{
    return DoEnCryptStr(text, key1, key2);
}

// Digit d stands for the d-th letter of this table.
static const char kLetters[] = "KQWXZJVYGP";

int DoOneToA(char* text)
{
    if (!text)
        return 0;
    for (char* c = text; *c; ++c)
        if (*c >= '0' && *c <= '9')
            *c = kLetters[*c - '0'];
    return 0;
}

int DoAToOne(char* text)
{
    if (!text)
        return 0;
    for (char* c = text; *c; ++c)
        if (const char* found = std::strchr(kLetters, *c); found)
            *c = static_cast<char>('0' + (found - kLetters));
    return 0;
}
}
