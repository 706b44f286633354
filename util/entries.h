#pragma once
// Reading the typed particulars of a test person: the leading number of a field and the
// test date typed as DDMMYYYY. The registration screen and the particulars dialog read
// them alike.

#include "tessutil_export.h"

#include <QString>

// The number that the leading digits of a text make (blanks and a sign before them are
// allowed, as C's atoi reads them); 0 when there are none.
TESSUTIL_EXPORT int DoLeadingNumber(const QString& text);

// The test date typed as DDMMYYYY (characters after the eighth are ignored): true with
// day, month and year when it is a valid calendar date.
TESSUTIL_EXPORT bool DoParseTestDate(const QString& text, int& day, int& month, int& year);
