/*
 * Gives the stored override date while it is valid, else the system date.
 */
#include "today.h"

namespace tessutil {

namespace {

QDate& fixedDay()
{
    // Starts out invalid, so no day is fixed at first.
    static QDate day;
    return day;
}

} // namespace

QDate today()
{
    return fixedDay().isValid() ? fixedDay() : QDate::currentDate();
}

void fixToday(const QDate& day)
{
    fixedDay() = day;
}

} // namespace tessutil
