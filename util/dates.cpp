// The date check of the registration screen and the particulars dialog.
#include "tessutil.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool isLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int piece(const char* text, int start, int count)
{
    char buffer[8] = {};
    return std::atoi(DoStrMid(buffer, text, start, count));
}

} // namespace

extern "C" int DoCheckIntDate(int yyyymmdd)
{
    // The number is read back as text: year, month and day are its first four, next two
    // and next two characters; a piece beyond the end of the text reads as 0.
    char text[16];
    std::snprintf(text, sizeof text, "%d", yyyymmdd);
    const int year = piece(text, 0, 4);
    const int month = piece(text, 4, 2);
    const int day = piece(text, 6, 2);

    static const int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A negative number is no date, also where its pieces would spell a leap day.
    if (year <= 0)
        return 0;
    if (month == 2 && day == 29 && isLeapYear(year))
        return 1;
    if (month >= 1 && month <= 12 && day >= 1 && day <= kDaysInMonth[month - 1])
        return 1;
    return 0;
}
