/*
 * Builds a report on a painter, one cover page followed by the chosen sections, and wraps that
 * drawing in a PDF writer and a C interface. Control runs from DoReportToPdf, which checks its
 * arguments, through writeReportPdf, which owns the output file, to drawReport, which owns the
 * page frame. The selection string travels the whole way and is indexed by section number, so its
 * position 0 stands for no section.
 */
#include "reportjob.h"

#include "drawing.h"
#include "installsettings.h"
#include "kestrin_q.h"
#include "outputfile.h"
#include "qstrings.h"
#include "reportframe.h"
#include "sections.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstring>

QByteArray selectionOf(std::initializer_list<int> sections)
{
    QByteArray selection(kSelectionLength, '0');
    for (int k : sections)
        if (k >= 1 && k <= kSectionCount)
            selection[k] = '1';
    return selection;
}

int drawReport(QPainter& painter, const TestPersonRecord& person, const ScoreRecord& scores,
               QByteArrayView answers, QByteArrayView selection, QDate printDate,
               const ResponseTimes* times)
{
    tessutil::DeviceContext dc(painter);
    // An invalid date means today; DoReportToPdf relies on this by passing an empty QDate.
    PageFrame frame(dc, person, printDate.isValid() ? printDate : QDate::currentDate());
    ReportContext ctx{dc, person, scores, answers, kReportLeft, kReportRight, &frame, times};

    // The cover: page header, cover page and an unnumbered footer.
    if (!startReportPage(frame))
        return 0;
    tessutil::setLogicalPage(painter);
    const int headerBottom =
        DoReportPageHeader(dc, kReportLeft, kReportRight, kReportTop, frame.printDate);
    DoCoverPage(ctx, headerBottom + 60);
    DoReportFooter(frame, kReportLeft, kReportRight, frame.nextPageNumber());

    for (int k = 1; k <= kSectionCount; ++k) {
        // A selection too short to reach k counts as not choosing it. Skipped sections use up no
        // page and no page number, and with none chosen the report is the cover alone.
        if (k >= selection.size() || selection[k] != '1' || !sectionAvailable(k))
            continue;
        const int y = DoReportNewPage(frame, kReportLeft, kReportRight, kReportTop);
        if (y == 0)
            return 0;
        // The returned y is not needed, since the next section gets a page of its own. A page
        // break that fails inside the section shows up in frame.failed instead.
        reportSection(k)->draw(ctx, y);
        if (frame.failed)
            return 0;
        DoReportFooter(frame, kReportLeft, kReportRight, frame.nextPageNumber());
    }
    return 1;
}

int writeReportPdf(const QString& path, const TestPersonRecord& person, const ScoreRecord& scores,
                   QByteArrayView answers, QByteArrayView selection, QDate printDate,
                   QString* error, const ResponseTimes* times)
{
    tessutil::OutputFile file(path, true);
    file.setAccess(installationAccess(QDir::currentPath()));
    const auto failed = [error](const QString& reason) {
        if (error)
            *error = reason;
        return 0;
    };
    if (!file.open())
        return failed(file.reason());
    // The inner block ends the painter and destroys the writer before commit, because both still
    // write to the file's device until then.
    int drawn = 0;
    {
        QPdfWriter writer(file.device());
        writer.setResolution(600);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QStringLiteral("KESTRIN"));
        writer.setCreator(QStringLiteral("KESTRIN"));
        QPainter painter;
        if (!painter.begin(&writer))
            return failed(qStr(StrPdfNotStarted));
        drawn = drawReport(painter, person, scores, answers, selection, printDate, times);
        painter.end();
    }
    if (drawn != 1)
        return failed(qStr(StrPageNotStarted));
    // Every byte of the file written, flushed and closed before it takes the name.
    if (!file.commit())
        return failed(file.reason());
    return 1;
}

extern "C" int DoReportSectionExists(int section)
{
    return sectionAvailable(section) ? 1 : 0;
}

// Returns 1 on success, 0 on failure with the reason in errorText, and -k when chosen section k is
// unavailable, in which case errorText is left untouched and no file is opened.
extern "C" int DoReportToPdf(const TestPersonRecord* person, const ScoreRecord* scores,
                             const char* answers, int answerLength, const char* selection,
                             const char* path, char* errorText, int errorSize,
                             const ResponseTimes* times)
{
    const auto report = [&](const QString& text) {
        if (errorText && errorSize > 0) {
            // One byte is kept for the terminator: an errorSize of 8 takes at most 7 bytes of
            // UTF-8.
            const QByteArray utf8 = text.toUtf8().left(errorSize - 1);
            std::memcpy(errorText, utf8.constData(), size_t(utf8.size()));
            errorText[utf8.size()] = 0;
        }
    };
    if (!person || !scores || !selection || !path) {
        report(qStr(StrPdfNotStarted));
        return 0;
    }
    // The length is bounded, so a selection filling all kSelectionLength characters needs no
    // terminator. "0101" chooses sections 1 and 3.
    const QByteArrayView chosen(selection, qstrnlen(selection, kSelectionLength));
    for (int k = 1; k < chosen.size(); ++k)
        if (chosen[k] == '1' && !sectionAvailable(k))
            return -k;
    QString error;
    const QByteArrayView answerString(answers ? answers : "", answers ? answerLength : 0);
    if (writeReportPdf(QString::fromUtf8(path), *person, *scores, answerString, chosen, QDate(),
                       &error, times) != 1) {
        report(error);
        return 0;
    }
    return 1;
}
