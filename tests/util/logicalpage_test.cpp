// The logical page of printed pages, the device kind, and a paragraph that must break at
// the same words on a printed PDF page as in the screen viewer's image.
#include "fonts.h"
#include "logicalpage.h"
#include "textout.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace tessutil;

namespace {

struct PdfPage {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<QPdfWriter> writer;

    PdfPage()
    {
        path = dir.filePath(QStringLiteral("page.pdf"));
        writer = std::make_unique<QPdfWriter>(path);
        writer->setResolution(1200);
        writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    }
};

struct PdfWord {
    double xMin, yMin, xMax, yMax; // in points
    QString text;
};

// The words of the first page with their boxes, as pdftotext reads them.
QList<PdfWord> pdfWords(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(QString::fromLatin1(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), text});
    }
    return words;
}

const QString kParagraph = QStringLiteral(
    "Testpersonen har besvaret udsagnene i et jævnt tempo og har ikke sprunget nogen over. "
    "Profilen viser et mønster, som ofte ses hos personer, der i en periode har været udsat "
    "for belastninger på arbejdet og i familien, uden at det har ført til egentlige "
    "sammenbrud. Resultaterne bør læses sammen med samtalen og de øvrige oplysninger, og de "
    "kan ikke alene danne grundlag for en diagnose. Særligt de høje værdier på skalaerne for "
    "angst og anspændthed bør drøftes med testpersonen.");

struct LayoutCase {
    const char* face;
    int height;
    int left;
    int right;
    int contX;
};

} // namespace

TEST(LogicalPage, MapsEightHundredSquareUnitsOntoThePrintableWidth)
{
    PdfPage page;
    QPainter p(page.writer.get());
    setLogicalPage(p);
    const QTransform t = p.combinedTransform();
    const double deviceWidth = page.writer->width();
    EXPECT_NEAR(t.map(QPointF(800, 0)).x(), deviceWidth, 1.0);
    EXPECT_NEAR(t.map(QPointF(0, 0)).x(), 0.0, 0.01);
    EXPECT_NEAR(t.map(QPointF(0, 0)).y(), 0.0, 0.01);
    // Square units: 100 units across and 100 units down are the same device distance.
    EXPECT_NEAR(t.map(QPointF(0, 100)).y(), t.map(QPointF(100, 0)).x(), 0.1);
    // A4 portrait: 297 / 210 * 800 units down the page.
    EXPECT_NEAR(pageBottom(p), 800.0 * 297 / 210, 1.5);
    EXPECT_EQ(deviceToLogical(p, QPoint(page.writer->width(), 0)).x(), 800);
    p.end();

    // A landscape page is fitted by its height: 600 units down, wider than 800 across.
    QImage landscape(1200, 600, QImage::Format_RGB32);
    QPainter q(&landscape);
    setLogicalPage(q);
    EXPECT_EQ(pageBottom(q), 600);
    EXPECT_EQ(deviceToLogical(q, QPoint(1200, 0)).x(), 1200);
}

TEST(LogicalPage, TellsScreenFromPrinter)
{
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter onImage(&image);
    EXPECT_EQ(deviceTechnology(onImage), DtRasDisplay);
    DeviceContext dc(onImage);
    EXPECT_TRUE(isScreen(dc));
    dc.technology = DtRasPrinter;
    EXPECT_FALSE(isScreen(dc));
    EXPECT_TRUE(isScreen(DeviceContext(onImage)));
    dc.technology = 0;
    EXPECT_TRUE(isScreen(dc));
    onImage.end();

    QPixmap pixmap(10, 10);
    QPainter onPixmap(&pixmap);
    EXPECT_EQ(deviceTechnology(onPixmap), DtRasDisplay);
    onPixmap.end();

    PdfPage page;
    QPainter onPdf(page.writer.get());
    EXPECT_EQ(deviceTechnology(onPdf), DtRasPrinter);
    onPdf.end();

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
    QPainter onPrinter(&printer);
    EXPECT_EQ(deviceTechnology(onPrinter), DtRasPrinter);
}

TEST(LogicalPage, ParagraphBreaksAtTheSameWordsOnPaperAndOnScreen)
{
    const QList<LayoutCase> cases = {
        {"Times New Roman", 14, 50, 750, 0},  // a printed report paragraph
        {"Arial", 16, 50, 600, 0},            // the viewer's box
        {"New Times Roman", 11, 145, 690, 0}, // the footer's small print
        {"Arial", 20, 70, 700, 120},          // hanging indent
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.face);
        const QFont font = createFont(QString::fromLatin1(c.face), c.height);
        const FontMetrics metrics = textMetrics(font);
        const int advance = metrics.height + metrics.externalLeading + 2;
        const int top = 100;

        // The printed page.
        PdfPage page;
        int printedBottom = 0;
        {
            QPainter p(page.writer.get());
            setLogicalPage(p);
            p.setFont(font);
            printedBottom = textOut(p, top, kParagraph, c.left, c.right, true, c.contX);
        }
        const double unitsPerPoint = 800.0 / page.writer->pageLayout().paintRect().width();

        // Group the printed words into lines by their top.
        std::map<int, QList<PdfWord>> rows;
        for (const PdfWord& w : pdfWords(page.path))
            rows[int(std::lround(w.yMin * unitsPerPoint))].append(w);
        ASSERT_GE(rows.size(), 3u);
        QList<int> lineTops;
        QStringList printedLines;
        QList<int> lineLefts;
        for (auto& [y, words] : rows) {
            std::sort(words.begin(), words.end(),
                      [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
            QStringList texts;
            for (const PdfWord& w : words)
                texts << w.text;
            printedLines << texts.join(u' ');
            lineTops << y;
            lineLefts << int(std::lround(words.first().xMin * unitsPerPoint));
        }
        EXPECT_EQ(printedLines.join(u' '), kParagraph.simplified());
        EXPECT_EQ(printedBottom, top + int(printedLines.size()) * advance);
        // On paper each line sits one line step below the other, and starts at the box's
        // left side (glyphs begin a unit or so inside their advance).
        for (qsizetype i = 0; i < lineTops.size(); ++i) {
            EXPECT_NEAR(lineTops[i], top + i * advance, 3) << "line " << i;
            const int x = (i > 0 && c.contX) ? c.contX : c.left;
            EXPECT_NEAR(lineLefts[i], x, 3) << "line " << i;
        }

        // The screen: the paragraph as textOut draws it, and the printed lines written one
        // by one, must be the same image.
        QImage screen(800, 600, QImage::Format_RGB32);
        screen.fill(Qt::white);
        QImage expected = screen;
        int screenBottom = 0;
        {
            QPainter p(&screen);
            p.setFont(font);
            screenBottom = textOut(p, top, kParagraph, c.left, c.right, true, c.contX);
        }
        {
            QPainter p(&expected);
            p.setFont(font);
            for (qsizetype i = 0; i < printedLines.size(); ++i) {
                const int x = (i > 0 && c.contX) ? c.contX : c.left;
                p.drawText(QPointF(x, top + int(i) * advance + metrics.ascent), printedLines[i]);
            }
        }
        EXPECT_EQ(screenBottom, printedBottom);
        EXPECT_TRUE(screen == expected) << "the screen breaks its lines elsewhere";
    }
}

TEST(Fonts, CellHeightAndFacesAsLaidOut)
{
    EXPECT_EQ(resolveFace(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(resolveFace(QStringLiteral("MS Sans Serif")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(resolveFace(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(resolveFace(QStringLiteral("New Times Roman")), QStringLiteral("Liberation Serif"));

    for (const char* face : {"Arial", "Times New Roman", "New Times Roman", "MS Sans Serif"}) {
        for (int height = 8; height <= 40; ++height) {
            const QFont font = createFont(QString::fromLatin1(face), height);
            const FontMetrics m = textMetrics(font);
            SCOPED_TRACE(
                QStringLiteral("%1 %2").arg(QLatin1String(face)).arg(height).toStdString());
            // The cell is the height asked for, or one unit less where no whole em size
            // gives it; never taller.
            EXPECT_LE(m.height, height);
            EXPECT_GE(m.height, height - 1);
            for (int used : {9, 11, 12, 14, 16, 20, 21, 22}) {
                if (height == used) {
                    EXPECT_EQ(m.height, height);
                }
            }
            EXPECT_EQ(m.height, m.ascent + m.descent);
            EXPECT_GE(m.externalLeading, 0);
            EXPECT_LE(m.externalLeading, 2);
        }
        const QFont font = createFont(QString::fromLatin1(face), 16);
        EXPECT_EQ(QFontInfo(font).family(), resolveFace(QString::fromLatin1(face)));
    }

    // A negative height is the em size; weight and style are carried over.
    const QFont em = createFont(QStringLiteral("Arial"), -20, 700, true, true);
    EXPECT_EQ(em.pixelSize(), 20);
    EXPECT_TRUE(QFontInfo(em).bold());
    EXPECT_TRUE(em.italic());
    EXPECT_TRUE(em.underline());
    EXPECT_FALSE(QFontInfo(createFont(QStringLiteral("Arial"), 16, 0)).bold());

    // Widths scale with the size, and are what Qt draws: no kerning, no ligatures.
    const QFont small = createFont(QStringLiteral("Times New Roman"), -10);
    const QFont large = createFont(QStringLiteral("Times New Roman"), -100);
    const QString text = QStringLiteral("AVATAR Wave To fine flow ffi Ærø");
    EXPECT_NEAR(textExtentF(large, text), 10 * textExtentF(small, text), 0.01);
    EXPECT_NEAR(textExtentF(large, text), QFontMetricsF(large).horizontalAdvance(text),
                0.02 * text.size());
    double sum = 0;
    for (QChar ch : text)
        sum += textExtentF(large, QString(ch));
    EXPECT_NEAR(textExtentF(large, text), sum, 0.01);
    // Bold is wider.
    EXPECT_GT(textExtent(createFont(QStringLiteral("Arial"), 16, 700), text),
              textExtent(createFont(QStringLiteral("Arial"), 16), text));
}
