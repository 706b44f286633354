#include "reportprint.h"

#include "installsettings.h"
#include "messagebox.h"
#include "outputfile.h"
#include "qstrings.h"
#include "reportjob.h"
#include "reportselection.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace {

enum PrintText : int {
    TxtSelectionFailed = 5326, // "Error in printer selection. Print aborts"
    TxtOpenFailed = 5327,      // "Error in OpenPrinter function. Print aborts"
    TxtDeviceFailed = 5328,    // "Error in CreateDC function. Print aborts."
    TxtStartFailed = 5329,     // the document could not be started
};

// Whether the file ends with the end-of-file marker the PDF writer puts last.
bool endsAsPdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16 || !file.seek(file.size() - 16))
        return false;
    return file.read(16).trimmed().endsWith("%%EOF");
}

} // namespace

QString proposedReportFile(const TestPersonRecord& person)
{
    QString folder = tessutil::openRegistryKey(kUserKeyPath, false)
                         ->value(QStringLiteral("ReportFolder"))
                         .toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString name = QStringLiteral("KESTRIN-%1-%2%3%4.pdf")
                             .arg(person.ID)
                             .arg(person.testDay, 2, 10, QLatin1Char('0'))
                             .arg(person.testMonth, 2, 10, QLatin1Char('0'))
                             .arg(person.testYear, 4, 10, QLatin1Char('0'));
    return QDir(folder).filePath(name);
}

void rememberReportFolder(const QString& pdfFile)
{
    // Not being able to remember it costs only the next proposal.
    tessutil::writeUserValue(kUserKeyPath, QStringLiteral("ReportFolder"),
                             QFileInfo(pdfFile).absolutePath());
}

bool choosePrintTarget(QWidget* messageOwner, const QString& proposedPdf, PrintTarget* target)
{
    QPrinter choice(QPrinter::HighResolution);
    // The file the dialog proposes should the user print to a file; the dialog still opens
    // on the system's printer.
    choice.setOutputFileName(proposedPdf);
    choice.setOutputFormat(QPrinter::NativeFormat);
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
                  const TestPersonRecord& person, const ScoreRecord& scores, QByteArrayView answers,
                  const ResponseTimes* times)
{
    // Only the choice of printer is taken from the dialog: the printer's own defaults
    // (paper, orientation, one copy) apply.
    std::unique_ptr<tessutil::OutputFile> pdf;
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
        // A PDF file is built under a temporary name beside it and takes its name only whole,
        // as the reports kestrin-admin writes do.
        pdf = std::make_unique<tessutil::OutputFile>(target.pdfFile);
        pdf->setAccess(installationAccess(QDir::currentPath()));
        if (!pdf->open()) {
            qMessage(messageOwner, TxtStartFailed);
            return 0;
        }
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf->isStream() ? target.pdfFile : pdf->temporaryPath());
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
    drawReport(painter, person, scores, answers, selection, QDate(), times);
    const bool ended = painter.end();
    if (!pdf)
        return ended ? 1 : 0;
    // The PDF writer does not tell a write that failed: a whole file ends as it ends one.
    printer.reset();
    if (!ended || (!pdf->isStream() && !endsAsPdf(pdf->temporaryPath())))
        pdf->fail(QString::fromLocal8Bit(std::strerror(EIO)));
    else if (pdf->commit())
        return 1;
    tessutil::messageBox(messageOwner, pdf->errorString(), QStringLiteral("KESTRIN"),
                         tessutil::MsgOk | tessutil::MsgIconWarning);
    return 0;
}

int DoPrintReport(QWidget* messageOwner, QByteArrayView selection, const TestPersonRecord& person,
                  const ScoreRecord& scores, QByteArrayView answers,
                  const std::function<bool(const PrintTarget&)>& record, const ResponseTimes* times)
{
    PrintTarget target;
    if (!choosePrintTarget(messageOwner, proposedReportFile(person), &target))
        return 0;
    if (record && !record(target))
        return 0;
    const int printed =
        printReportOn(target, messageOwner, selection, person, scores, answers, times);
    if (printed == 1 && !target.pdfFile.isEmpty())
        rememberReportFolder(target.pdfFile);
    return printed;
}

QString reportPrintDetail(QByteArrayView selection, const PrintTarget& target)
{
    QStringList sections;
    for (qsizetype k = 1; k <= kSectionCount && k < selection.size(); ++k)
        if (selection[k] == '1')
            sections << QString::number(k);
    const QString where =
        target.pdfFile.isEmpty()
            ? QStringLiteral("printer ") + target.printerName
            : QStringLiteral("fil ") + QFileInfo(target.pdfFile).absoluteFilePath();
    return QStringLiteral("afsnit %1; %2").arg(sections.join(QStringLiteral(", ")), where);
}
