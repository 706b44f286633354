/*
 * Draws what surrounds the sections of a printed report and carries a section over from one page
 * to the next. A break runs in fixed order: the footer closes the current page, startReportPage
 * begins the next, the logical page is set, and the two headers return the y at which the body
 * goes on. The PageFrame holds the state shared between these steps: the page number, the count of
 * pages begun and the failure flag. A page that cannot be started is passed up as a y of 0.
 * Bitmaps and validity remarks can be drawn without a frame.
 */
#include "reportframe.h"

#include "drawing.h"
#include "qstrings.h"
#include "scoring.h"

#include <QHash>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

using namespace tessutil;

namespace {

// The face of the page header, person header and footer; where no face of that name exists
// a roman face stands in.
const QString kFrameFace = QStringLiteral("New Times Roman");

QFont frameFont(int height, int weight = 400)
{
    return createFont(kFrameFace, height, weight);
}

QPen thinPen()
{
    // The flat cap ends a line at its end points; a square cap would carry the rules past the
    // margins.
    return QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
}

} // namespace

// The text alignment is a field of the context that QPainter::save() knows nothing of, so it is
// copied separately. The destructor's restore() pops the latest saved state, so scopes must nest
// and a save() made inside one must be undone before it ends.
PainterScope::PainterScope(DeviceContext& dc) : m_dc(dc), m_align(dc.textAlign)
{
    m_dc.painter.save();
}

PainterScope::~PainterScope()
{
    m_dc.painter.restore();
    m_dc.textAlign = m_align;
}

QString sexText(int sex)
{
    return qStr(sex == 1 ? 716 : 717);
}

QString reportDate(int day, int month, int year)
{
    return QString::asprintf("%02d-%02d-%04d", day, month, year);
}

bool startReportPage(PageFrame& frame)
{
    // A failure is final: later calls return false without asking the device again.
    if (frame.failed)
        return false;
    QPainter& painter = frame.dc.painter;
    bool started = painter.isActive();
    // The painter's begin() has already opened the first page, so newPage() is called only from
    // the second on; calling it earlier would leave a blank sheet. On a device that isn't paged,
    // such as an image, the cast gives null: the first page succeeds there and the second fails.
    if (started && frame.pagesStarted > 0) {
        auto* paged = dynamic_cast<QPagedPaintDevice*>(painter.device());
        started = paged && paged->newPage();
    }
    if (!started) {
        frame.failed = true;
        return false;
    }
    ++frame.pagesStarted;
    return true;
}

int DoReportPageHeader(DeviceContext& dc, int left, int right, int top, QDate printDate)
{
    PainterScope scope(dc);
    QPainter& p = dc.painter;
    p.setPen(thinPen());
    setTextAlign(dc, TaLeft);
    const QFont f12 = frameFont(12);
    const QFont f11 = frameFont(11);
    p.setFont(f12);
    textOutAt(dc, left, top, qStr(StrReportBrand));
    p.setFont(f11);
    textOutAt(dc, left, top + textMetrics(f12).height, qStr(StrTestTitle));
    p.setFont(frameFont(8));
    textOutAt(dc, left, top + 2 * textMetrics(f11).height + 1, qStr(StrTestAuthors));
    p.drawLine(left, 60, right, 60);
    p.setFont(f12);
    setTextAlign(dc, TaRight);
    textOutAt(dc, right, top, reportDate(printDate.day(), printDate.month(), printDate.year()));
    return 60;
}

int DoReportPersonHeader(DeviceContext& dc, const TestPersonRecord& person, int left, int right,
                         int top)
{
    PainterScope scope(dc);
    QPainter& p = dc.painter;
    setTextAlign(dc, TaLeft);
    p.setFont(frameFont(22, 700));
    int y = textOut(dc, top + 60, qStr(StrResultFor) + person.NAME, left, right, true);

    const QFont normal = frameFont(14);
    const QFont bold = frameFont(14, 700);
    const FontMetrics m = textMetrics(normal);
    const int lineHeight = m.height + m.externalLeading + 2;

    y += 10;
    int x = left;
    // Writes a label and its value at the shared x and moves x past both. Each run is measured in
    // the font it is drawn in, since bold and normal widths differ. Calls therefore depend on
    // their order, and x must go back to left before a new row.
    const auto pair = [&](int labelId, const QString& value, int rowY, int gap) {
        const QString label = qStr(labelId) + u':';
        p.setFont(normal);
        textOutAt(dc, x, rowY, label);
        x += textExtent(normal, label) + 5;
        p.setFont(bold);
        textOutAt(dc, x, rowY, value);
        x += textExtent(bold, value) + gap;
    };
    pair(721, sexText(person.SEX), y, 50);
    pair(722, QString::number(person.AGE), y, 50);
    pair(727, reportDate(person.testDay, person.testMonth, person.testYear), y, 50);
    x = left;
    pair(726, person.OTHER, y + lineHeight, 0);
    // OTHER is written as a single run and does not wrap, so the two rows have a fixed height;
    // only a name that wraps makes this header taller.
    return y + 2 * lineHeight;
}

void drawReportFooter(DeviceContext& dc, int left, int right, int pageNumber)
{
    PainterScope scope(dc);
    QPainter& p = dc.painter;
    setTextAlign(dc, TaLeft);
    // Everything in the footer is measured upwards from the page bottom: the rule at 100, the logo
    // from 112 to 53, so that it rises 12 units above the rule.
    const int bottom = pageBottom(p);
    DoReportBitmap(dc, left, bottom - 112, 79, 59, 113);
    if (pageNumber > 0) {
        p.setFont(frameFont(14));
        TextAlignScope rightAligned(dc, TaRight);
        textOutAt(dc, right, bottom - 80, qStr(StrPageNumber).arg(pageNumber));
    }
    p.setFont(frameFont(9));
    textOut(dc, bottom - 90, qStr(718), left + 95, right - 60, true);
    p.setPen(thinPen());
    p.drawLine(left, bottom - 100, right, bottom - 100);
}

int DoReportFooter(PageFrame& frame, int left, int right, int pageNumber)
{
    drawReportFooter(frame.dc, left, right, pageNumber);
    return 0;
}

int DoReportNewPage(PageFrame& frame, int left, int right, int top)
{
    if (!startReportPage(frame))
        return 0;
    // Has to come before the headers, whose coordinates are logical units.
    setLogicalPage(frame.dc.painter);
    DoReportPageHeader(frame.dc, left, right, top, frame.printDate);
    // Both headers get the same top: with 20 the page header's rule lies at 60 and the name starts
    // at 80, below it.
    return DoReportPersonHeader(frame.dc, frame.person, left, right, top);
}

namespace {

// Bitmap `id` of the resources, decoded on its first use and kept for the run; a bitmap
// that cannot be loaded is kept as the null image. Reports are drawn on the GUI thread only.
QImage reportBitmap(int id)
{
    static QHash<int, QImage> decoded;
    auto known = decoded.constFind(id);
    if (known != decoded.cend())
        return *known;
    // The test content's own bitmaps (logo, title artwork, marker) come first.
    QImage image(QStringLiteral(":/content/bitmap%1.png").arg(id));
    // The second path is tried only when the first gives no image, so a content bitmap hides one
    // of the same number there.
    if (image.isNull())
        image.load(QStringLiteral(":/KESTRIN_q/bitmap%1.png").arg(id));
    decoded.insert(id, image);
    return image;
}

} // namespace

void DoReportBitmap(DeviceContext& dc, int x, int y, int width, int height, int id)
{
    const QImage image = reportBitmap(id);
    if (image.isNull() || width <= 0 || height <= 0)
        return;
    dc.painter.drawImage(QRect(x, y, width, height), image);
}

void drawReportBitmapCentred(DeviceContext& dc, int x, int y, int id)
{
    const QImage image = reportBitmap(id);
    if (image.isNull())
        return;
    // The image's pixel size is taken as logical units. Halves are rounded down: a width of 9
    // around x = 100 starts at 96.
    const int w = image.width();
    const int h = image.height();
    dc.painter.drawImage(QRect(x - w / 2, y - h / 2, w, h), image);
}

int DoValidityRemarks(DeviceContext& dc, const ScoreRecord& scores, int x, int y,
                      const QString& face, bool draw)
{
    const ValidityRemarks v = judgeValidity(scores);
    // Four places are enough for five remarks because 801 and 802 exclude each other; a further
    // independent remark needs a larger array.
    int remarks[4];
    int count = 0;
    if (v.tooManyOmissions)
        remarks[count++] = 800;
    if (v.validityInvalid)
        remarks[count++] = 801;
    else if (v.validityDoubtful)
        remarks[count++] = 802;
    if (v.disclosureOutOfRange)
        remarks[count++] = 803;
    if (v.flatProfile)
        remarks[count++] = 805;
    // Without draw the result is a flag, not a y, and the painter is left untouched.
    if (!draw)
        return count > 0 ? 1 : 0;

    PainterScope scope(dc);
    setTextAlign(dc, TaLeft);
    dc.painter.setFont(createFont(face, 14, 700, false, true));
    for (int i = 0; i < count; ++i)
        y = textOut(dc, y, qStr(remarks[i]), x, x + 600, true);
    return y;
}

int continueOnNewPage(ReportContext& ctx, int y, const QString& caption, const QFont& captionFont,
                      int captionRight)
{
    PageFrame* frame = ctx.frame;
    if (!frame || !ctx.printer())
        return y;
    // The footer must be drawn first, because a paged device cannot go back to a page once the
    // next has begun. Taking the number here also advances the counter, once per finished page.
    DoReportFooter(*frame, kReportLeft, kReportRight, frame->nextPageNumber());
    const int top = DoReportNewPage(*frame, kReportLeft, kReportRight, kReportTop);
    if (top == 0)
        return 0;
    // The scope opens after the page change and covers the caption alone, so the section continues
    // with the font and alignment it had before the break.
    PainterScope scope(ctx.dc);
    setTextAlign(ctx.dc, TaLeft);
    ctx.painter().setFont(captionFont);
    return textOut(ctx.dc, top + 20, caption + qStr(StrContinued), ctx.left, captionRight, true) +
           20;
}
