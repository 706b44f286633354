/*
 * Supplies the report tests with sample records and with two ways to inspect output. PDF output is
 * written to disk, run through pdftotext and turned into words whose positions are scaled to
 * logical units, so tests can compare them with layout constants. Image output draws a section
 * straight into pixels without a page frame. The PDF must be closed before it is read back, and
 * failures on the PDF path are reported to the running test while the caller still gets a result,
 * possibly an empty one.
 */
#include "reportfixture.h"

#include "drawing.h"
#include "reportcontext.h"
#include "reportframe.h"
#include "reportjob.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

TestPersonRecord testPerson()
{
    TestPersonRecord p;
    p.ID = 7;
    p.NAME = QStringLiteral("Peter Hansen");
    p.SZID = QStringLiteral("Klinik Syd");
    p.SEX = 1;
    p.AGE = 38;
    p.TESTLEADER = QStringLiteral("Lise Leder");
    p.OTHER = QStringLiteral("Henvist");
    p.inpatientStatus = 1;
    p.testDay = 5;
    p.testMonth = 3;
    p.testYear = 2024;
    return p;
}

ScoreRecord validScores()
{
    ScoreRecord s;
    s.iRaw[ScaleX] = 100;
    // Index 0 is outside the loop; it and the omission count keep the record's defaults.
    for (int i = 1; i < kScaleCount; ++i)
        s.iBR_value[i] = 50;
    return s;
}

QByteArray someAnswers()
{
    // Item numbers index the string directly, so 175 items need 176 characters; '2' is the answer
    // false.
    return QByteArray(176, '2');
}

QString PdfPages::text(int page) const
{
    QStringList parts;
    for (const PdfWord& w : words)
        if (w.page == page)
            parts << w.text;
    return parts.join(u' ');
}

const PdfWord* PdfPages::find(int page, const QString& text) const
{
    // The pointer refers into `words`, so it holds only while this object lives and the list is
    // unchanged.
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text)
            return &w;
    return nullptr;
}

std::vector<PdfWord> PdfPages::findAll(int page, const QString& text) const
{
    std::vector<PdfWord> found;
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text)
            found.push_back(w);
    return found;
}

PdfPages readPdf(const QString& path)
{
    PdfPages result;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // A timeout of one minute, a program that cannot start and a nonzero exit code all end here,
    // with no pages and no words.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << qPrintable(path);
        return result;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // A page tag fills groups 1 and 2, a word tag groups 3 to 7, so an empty group 1 marks a word.
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" "
                       "yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    double scale = 1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++result.pages;
            // 800 logical units span the page's width.
            scale = 800.0 / m.captured(1).toDouble();
            result.pageHeight = m.captured(2).toDouble() * scale;
            continue;
        }
        QString text = m.captured(7);
        // The ampersand is decoded last; otherwise the text "&amp;lt;" would end up as "<" instead
        // of "&lt;".
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        result.words.push_back({result.pages, m.captured(3).toDouble() * scale,
                                m.captured(4).toDouble() * scale, m.captured(5).toDouble() * scale,
                                m.captured(6).toDouble() * scale, text});
    }
    return result;
}

PdfPages printReport(const QString& folder, const TestPersonRecord& person,
                     const ScoreRecord& scores, const QByteArray& selection,
                     const QByteArray& answers)
{
    const QString path = folder + QStringLiteral("/report.pdf");
    // Removing an earlier report keeps a failed write from being read back as the new one.
    QFile::remove(path);
    QString error;
    if (writeReportPdf(path, person, scores, answers, selection, kPrintDate, &error) != 1) {
        ADD_FAILURE() << "report not written: " << qPrintable(error);
        return {};
    }
    return readPdf(path);
}

PdfPages printFramed(const QString& path, const TestPersonRecord& person, const ScoreRecord& scores,
                     const QByteArray& answers,
                     const std::function<void(ReportContext&, int top)>& draw)
{
    {
        // The inner block destroys the painter and then the writer before readPdf runs, since the
        // PDF is complete only after painting has ended.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        tessutil::DeviceContext dc(painter);
        PageFrame frame(dc, person, kPrintDate);
        ReportContext ctx{dc, person, scores, answers, kReportLeft, kReportRight, &frame};
        const int top = DoReportNewPage(frame, kReportLeft, kReportRight, kReportTop);
        EXPECT_GT(top, 0);
        if (top > 0) {
            draw(ctx, top);
            // The page number is fetched after draw, which may have started further pages.
            DoReportFooter(frame, kReportLeft, kReportRight, frame.nextPageNumber());
        }
    }
    return readPdf(path);
}

QImage drawPage(bool printer, const TestPersonRecord& person, const ScoreRecord& scores,
                const std::function<void(ReportContext&)>& draw, int height,
                const QByteArray& answers)
{
    QImage image(800, height, QImage::Format_RGB32);
    // A new QImage has undefined content, so it must be filled before ink can be told from paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    tessutil::DeviceContext dc(painter, printer ? tessutil::DtRasPrinter : tessutil::DtRasDisplay);
    ReportContext ctx{
        dc, person, scores, answers, kReportLeft, printer ? kReportRight : kViewerRight, nullptr};
    draw(ctx);
    return image;
}

bool isInk(QRgb pixel)
{
    // Smoothed edge pixels count as ink once they are darker than middle grey.
    return qGray(pixel) < 128;
}
