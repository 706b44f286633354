// Renders the cover page and the score overview of three persons (valid, invalid by
// omissions, every scale at 115) as the viewer shows the overview (790 pixels wide) and as
// A4 pages (PNG at 150 dpi and the PDF of kestrin-admin report), to be looked at side by
// side. Usage: reports_demo [FOLDER]
#include "benchenv.h"
#include "demopersons.h"
#include "drawing.h"
#include "reportframe.h"
#include "reportjob.h"
#include "sections.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

const QDate kPrintDate(2025, 2, 10);

QImage screenOverview(const DemoPerson& d)
{
    QImage image(790, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    tessutil::DeviceContext dc(painter);
    ReportContext ctx{dc, d.person, d.scores, d.answers, kReportLeft, kViewerRight, nullptr};
    const int lines = DoProfileSection(ctx, 0);
    std::printf("%s: overview on screen %d scroll lines\n", qPrintable(d.label), lines);
    return image;
}

// A printed page drawn into an image: 150 dpi A4.
QImage printedPage(const DemoPerson& d, bool cover)
{
    QImage image(1240, 1754, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    tessutil::DeviceContext dc(painter, tessutil::DtRasPrinter);
    tessutil::setLogicalPage(painter);
    ReportContext ctx{dc, d.person, d.scores, d.answers, kReportLeft, kReportRight, nullptr};
    DoReportPageHeader(dc, kReportLeft, kReportRight, kReportTop, kPrintDate);
    if (cover) {
        DoCoverPage(ctx, 120);
        drawReportFooter(dc, kReportLeft, kReportRight, 0);
    } else {
        const int y = DoReportPersonHeader(dc, d.person, kReportLeft, kReportRight, kReportTop);
        DoProfileSection(ctx, y);
        drawReportFooter(dc, kReportLeft, kReportRight, 1);
    }
    return image;
}

// Writes the renderings of the three persons into `out`.
int renderAll(const QDir& out)
{
    for (const DemoPerson& d : {validPerson(), omissionsPerson(), allHighPerson()}) {
        const auto save = [&](const QImage& image, const QString& what) {
            const QString path = out.filePath(d.label + u'_' + what + QStringLiteral(".png"));
            if (!image.save(path))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        };
        save(screenOverview(d), QStringLiteral("screen"));
        save(printedPage(d, true), QStringLiteral("a4_cover"));
        save(printedPage(d, false), QStringLiteral("a4_overview"));
        QString error;
        const QString pdf = out.filePath(d.label + QStringLiteral(".pdf"));
        if (!writeReportPdf(pdf, d.person, d.scores, d.answers, selectionOf({1}), kPrintDate,
                            &error))
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(pdf), qPrintable(error));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return runOffscreen<QGuiApplication>(argc, argv,
                                         [&] { return renderAll(outputFolder(argc, argv)); });
}
