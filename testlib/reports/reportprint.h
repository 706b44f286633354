#pragma once
// Printing a report from the result page: the print dialog chooses a printer of the system
// (or a PDF file), and the job prints the cover and the chosen sections on that printer
// with its own default paper and orientation.

#include "records.h"
#include "scorerecord.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

class QWidget;
struct ResponseTimes;

// What the print dialog chose: a printer of the system by name, or a PDF file.
struct PrintTarget {
    QString printerName; // empty for a PDF file
    QString pdfFile;
};

// The PDF file the print dialog proposes for a person's report: "KESTRIN-<ID>-<DDMMYYYY>.pdf"
// (person ID and test date) in the folder of the last report written to a file, remembered
// per user; before the first, or when that folder is gone, the user's documents folder (the
// home folder where there is none).
QString proposedReportFile(const TestPersonRecord& person);
// Remembers the folder of a report written to a file for the next proposal.
void rememberReportFolder(const QString& pdfFile);

// Asks for the printer, proposing `proposedPdf` should the user print to a file (a file
// that exists is replaced only after the dialog's own question). False when the dialog was
// cancelled or gave no printer; the message "Error in printer selection. Print aborts" has
// then been shown.
bool choosePrintTarget(QWidget* messageOwner, const QString& proposedPdf, PrintTarget* target);

// Prints the report on the target: the cover and each section whose character in the
// selection is '1'. A printer that is gone, cannot be used, or a document that cannot be
// started is told in a message owned by `messageOwner`. Returns 1 when a document was
// started and ended normally, 0 otherwise.
int printReportOn(const PrintTarget& target, QWidget* messageOwner, QByteArrayView selection,
                  const TestPersonRecord& person, const ScoreRecord& scores, QByteArrayView answers,
                  const ResponseTimes* times = nullptr);

// The whole print job: the dialog, then the report on the chosen printer. `record`, when
// given, is asked once the printer is chosen and before anything is printed; when it returns
// false (it has then told why) nothing is printed.
int DoPrintReport(QWidget* messageOwner, QByteArrayView selection, const TestPersonRecord& person,
                  const ScoreRecord& scores, QByteArrayView answers,
                  const std::function<bool(const PrintTarget&)>& record = {},
                  const ResponseTimes* times = nullptr);

// What the audit trail records of a print: the sections of the selection and the printer or
// the file, as "afsnit 1, 4, 9; printer NAME" or "afsnit 1, 4, 9; fil PATH".
QString reportPrintDetail(QByteArrayView selection, const PrintTarget& target);
