#pragma once
// The print job of a report: on a painter that has begun on a paged device (a printer or a
// PDF writer), the cover page and then each chosen section on pages of its own, with the
// page frame's headers, footers and page numbers. The print dialog, kestrin-admin report and
// the tests all print through it.

#include "records.h"
#include "scorerecord.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>

class QPainter;
struct ResponseTimes;

// The selection string: character k (1..10) is '1' when section k is to be printed; the
// others are '0'. 20 characters as the print selection keeps it.
constexpr int kSelectionLength = 20;
QByteArray selectionOf(std::initializer_list<int> sections);

// Draws the report. Sections without a routine are passed by. printDate is the date of each
// page header (today when not valid). Returns 1 when every page was drawn, 0 when a page
// could not be started (what was drawn stays; the caller ends the document as usual). `times`
// are the test's response times (section 10), null when it has none.
int drawReport(QPainter& painter, const TestPersonRecord& person, const ScoreRecord& scores,
               QByteArrayView answers, QByteArrayView selection, QDate printDate = QDate(),
               const ResponseTimes* times = nullptr);

// The report as a PDF file of A4 portrait pages (the logical page spans the paper's width).
// The file appears under its name only when it is complete: it is written to a temporary
// file beside it and renamed (tessutil::OutputFile: a device or a pipe is written straight
// through, "-" is standard output). Returns 1 written; 0 with the reason in *error.
int writeReportPdf(const QString& path, const TestPersonRecord& person, const ScoreRecord& scores,
                   QByteArrayView answers, QByteArrayView selection, QDate printDate,
                   QString* error, const ResponseTimes* times = nullptr);
