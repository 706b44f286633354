#pragma once
// The calendar day the program and the test library take as today: the test date a new
// registration starts with and the date an answer row is stored with.

#include "tessutil_export.h"

#include <QDate>

namespace tessutil {

// Today on the local calendar, or the day fixed with fixToday.
TESSUTIL_EXPORT QDate today();
// Fixes the day today() gives, so that a test does not depend on when it runs; an invalid
// date returns to the calendar.
TESSUTIL_EXPORT void fixToday(const QDate& day);

} // namespace tessutil
