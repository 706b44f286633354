#pragma once
// Report tests: persons and scores to print, printed pages read back word by word with
// pdftotext -bbox (positions in the report's logical units), and printed or screen pages
// drawn into images at one pixel per logical unit.

#include "records.h"
#include "scorerecord.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

struct ReportContext;

// A valid result of a man: all final BRs 50, V 0, X raw 100, no omissions.
TestPersonRecord testPerson();
ScoreRecord validScores();
QByteArray someAnswers();

const QDate kPrintDate(2025, 2, 10);

// A word of a PDF page, in logical units of the report page (800 across A4's width).
struct PdfWord {
    int page = 0; // 1 = the first page
    double left = 0, top = 0, right = 0, bottom = 0;
    QString text;
};

struct PdfPages {
    int pages = 0;
    double pageHeight = 0; // in logical units
    std::vector<PdfWord> words;

    // The words of a page in reading order, joined by blanks.
    QString text(int page) const;
    // The first word of the page that equals `text` (nullptr when none).
    const PdfWord* find(int page, const QString& text) const;
    // All words of the page that equal `text`.
    std::vector<PdfWord> findAll(int page, const QString& text) const;
};

// Reads a PDF file back with pdftotext -bbox.
PdfPages readPdf(const QString& path);

// Prints the report (cover and sections) to a PDF file in `folder` and reads it back.
PdfPages printReport(const QString& folder, const TestPersonRecord& person,
                     const ScoreRecord& scores, const QByteArray& selection,
                     const QByteArray& answers = someAnswers());

// Draws on A4 PDF pages through a page frame, as a section of the print job draws: the first
// page is started with its headers, draw gets the context and the y below the person header,
// and the last page is ended with its footer. The pages read back.
PdfPages printFramed(const QString& path, const TestPersonRecord& person, const ScoreRecord& scores,
                     const QByteArray& answers,
                     const std::function<void(ReportContext&, int top)>& draw);

// An image of one logical page at one pixel per unit (800 x 1132, or taller), drawn for a
// printer (printer true) or for the screen; draw receives the report context.
QImage drawPage(bool printer, const TestPersonRecord& person, const ScoreRecord& scores,
                const std::function<void(ReportContext&)>& draw, int height = 1132,
                const QByteArray& answers = someAnswers());

bool isInk(QRgb pixel);
