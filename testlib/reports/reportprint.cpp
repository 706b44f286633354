#include "reportprint.h"

#include "qstrings.h"
#include "reportjob.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

enum PrintText : int {
    TxtSelectionFailed = 5326, // "Error in printer selection. Print aborts"
    TxtOpenFailed = 5327,      // "Error in OpenPrinter function. Print aborts"
    TxtDeviceFailed = 5328,    // "Error in CreateDC function. Print aborts."
    TxtStartFailed = 5329,     // the document could not be started
};

} // namespace

bool choosePrintTarget(QWidget* messageOwner, PrintTarget* target)
{
    QPrinter choice(QPrinter::HighResolution);
    // The name the dialog proposes for a PDF file; the printed document has none.
    choice.setDocName(QStringLiteral("KESTRIN"));
    QPrintDialog dialog(&choice, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, 1000);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    *target = PrintTarget();
    if (chosen && choice.outputFormat() == QPrinter::PdfFormat)
        target->pdfFile = choice.outputFileName();
    else if (chosen)
        target->printerName = choice.printerName();
    if (!chosen || (target->pdfFile.isEmpty() && target->printerName.isEmpty())) {
        qMessage(messageOwner, TxtSelectionFailed);
        return false;
    }
    return true;
}

int printReportOn(const PrintTarget& target, QWidget* messageOwner, QByteArrayView selection,
                  const TestPersonRecord& person, const ScoreRecord& scores, QByteArrayView answers)
{
    // Only the choice of printer is taken from the dialog: the printer's own defaults
    // (paper, orientation, one copy) apply.
    std::unique_ptr<QPrinter> printer;
    if (target.pdfFile.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(target.printerName);
        if (info.isNull()) {
            qMessage(messageOwner, TxtOpenFailed);
            return 0;
        }
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        // The printer keeps a paper it also knows from before; its own default is asked for.
        printer->setPageOrientation(QPageLayout::Portrait);
        printer->setPageSize(info.defaultPageSize());
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(target.pdfFile);
    }
    if (!printer->isValid()) {
        qMessage(messageOwner, TxtDeviceFailed);
        return 0;
    }
    printer->setDocName(QString());

    QPainter painter;
    if (!painter.begin(printer.get())) {
        // Nothing could be printed: said, rather than nothing happening.
        qMessage(messageOwner, TxtStartFailed);
        return 0;
    }
    DoReportJob(painter, person, scores, answers, selection);
    return painter.end() ? 1 : 0;
}

int DoPrintReport(QWidget* messageOwner, QByteArrayView selection, const TestPersonRecord& person,
                  const ScoreRecord& scores, QByteArrayView answers)
{
    PrintTarget target;
    if (!choosePrintTarget(messageOwner, &target))
        return 0;
    return printReportOn(target, messageOwner, selection, person, scores, answers);
}
