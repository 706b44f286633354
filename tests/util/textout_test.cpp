// The wrapped paragraph writer, rendered with the real fonts into images: where lines
// break, what each line holds (trailing blanks included), where each line starts and the y
// returned.
#include "fonts.h"
#include "tessutil.h"
#include "textout.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tessutil;

namespace {

constexpr QRgb kWhite = 0xffffffff;

QImage blankImage()
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

QFont arial16()
{
    return createFont(QStringLiteral("Arial"), 16);
}

int lineAdvance(const QFont& font)
{
    const FontMetrics m = textMetrics(font);
    return m.height + m.externalLeading + 2;
}

int width(const QString& text)
{
    return textExtent(arial16(), text);
}

struct Line {
    int x;
    QString text;
};

struct Rendered {
    QImage image;
    int y = 0;
};

constexpr int kTop = 40;

// The paragraph as textOut lays it out.
Rendered paragraph(const QString& text, int left, int right, bool draw, int contX = 0,
                   int align = TaLeft)
{
    Rendered r{blankImage(), 0};
    QPainter p(&r.image);
    p.setFont(arial16());
    p.setPen(Qt::black);
    DeviceContext dc(p);
    setTextAlign(dc, align);
    r.y = textOut(dc, kTop, text, left, right, draw, contX);
    return r;
}

// The lines written one by one with the painter's own text call at the places the alignment
// gives: the line starts at x, ends at x, or is centred on x (half its width, rounded down,
// to the left); y is the top of its cell, its bottom or its baseline. An opaque background
// fills each line's cell first.
QImage expectedLines(const QList<Line>& lines, int align = TaLeft, const QColor& opaque = {})
{
    const QFont font = arial16();
    const FontMetrics m = textMetrics(font);
    QImage image = blankImage();
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    int y = kTop;
    for (const Line& line : lines) {
        const int w = width(line.text);
        int left = line.x;
        if ((align & TaHorizontalMask) == TaRight)
            left = line.x - w;
        else if ((align & TaHorizontalMask) == TaCenter)
            left = line.x - w / 2;
        int top = y;
        if ((align & TaVerticalMask) == TaBaseline)
            top = y - m.ascent;
        else if ((align & TaVerticalMask) == TaBottom)
            top = y - m.height;
        if (opaque.isValid())
            p.fillRect(QRect(left, top, w, m.height), opaque);
        p.drawText(QPointF(left, top + m.ascent), line.text);
        y += lineAdvance(font);
    }
    return image;
}

bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                return false;
    return true;
}

struct BreakCase {
    const char* name;
    QString text;
    int left;
    int right;
    int contX;
    QList<Line> lines;
};

QList<BreakCase> breakCases()
{
    QList<BreakCase> cases;
    const int left = 50;
    {
        // The box is wider than "Kat hus" but not wider than the text less its final
        // letter: the last word goes to a line of its own.
        const QString text = QStringLiteral("Kat hus sol");
        const int right = left + width(QStringLiteral("Kat hus so"));
        cases.append({"three words, two lines",
                      text,
                      left,
                      right,
                      0,
                      {{left, QStringLiteral("Kat hus ")}, {left, QStringLiteral("sol")}}});
        // A line as wide as the box is too wide: with "Kat hus" exactly filling the box,
        // "hus" goes on to the next line.
        cases.append({"line as wide as the box",
                      text,
                      left,
                      left + width(QStringLiteral("Kat hus")),
                      0,
                      {{left, QStringLiteral("Kat ")}, {left, QStringLiteral("hus sol")}}});
        // One unit wider and the whole text stays on one line, although it is wider than
        // the box.
        cases.append({"three words, one line", text, left, right + 1, 0, {{left, text}}});
    }
    {
        const QString longWord = QStringLiteral("Uoverkommelighedsfornemmelserne");
        const QString text = QStringLiteral("Ord ") + longWord + QStringLiteral(" og mere");
        const int right = left + width(longWord) - 20;
        cases.append({"over-long word on its own line",
                      text,
                      left,
                      right,
                      0,
                      {{left, QStringLiteral("Ord ")},
                       {left, longWord + QStringLiteral(" ")},
                       {left, QStringLiteral("og mere")}}});
    }
    {
        // Two blanks: the second is an empty word; the break falls between the blanks and
        // the next line starts after the remaining blank.
        const QString text = QStringLiteral("Kat  hus");
        const int right = left + width(QStringLiteral("Kat "));
        cases.append({"two blanks, break between them",
                      text,
                      left,
                      right,
                      0,
                      {{left, QStringLiteral("Kat ")}, {left, QStringLiteral("hus")}}});
        // A box that takes "Kat " but not "Kat  hus": the line keeps both blanks.
        const int wider = left + width(QStringLiteral("Kat  hu"));
        cases.append({"two blanks, both kept on the line",
                      text,
                      left,
                      wider,
                      0,
                      {{left, QStringLiteral("Kat  ")}, {left, QStringLiteral("hus")}}});
    }
    {
        // A hanging indent: later lines start at the continuation x and their box is
        // right - continuation x.
        const QString text = QStringLiteral("aaa bbb aaa bbb");
        const int right = left + width(QStringLiteral("aaa bbb")) + 1;
        const int narrower = right - width(QStringLiteral("aaa bb"));
        cases.append({"continuation x narrows the box",
                      text,
                      left,
                      right,
                      narrower,
                      {{left, QStringLiteral("aaa bbb ")},
                       {narrower, QStringLiteral("aaa ")},
                       {narrower, QStringLiteral("bbb")}}});
        cases.append({"no continuation x",
                      text,
                      left,
                      right,
                      0,
                      {{left, QStringLiteral("aaa bbb ")}, {left, QStringLiteral("aaa bbb")}}});
        const QString three = QStringLiteral("aaa bbb aaa bbb aaa bbb");
        const int start = 300;
        const int narrow = start + width(QStringLiteral("aaa bbb")) + 1;
        cases.append(
            {"continuation x widens the box",
             three,
             start,
             narrow,
             20,
             {{start, QStringLiteral("aaa bbb ")}, {20, QStringLiteral("aaa bbb aaa bbb")}}});
    }
    {
        // The last line is wider than the box by less than its final character: it stays.
        const QString text = QStringLiteral("aa bb cccccccccccc dd");
        const int right = left + width(QStringLiteral("cccccccccccc d")) + 1;
        cases.append(
            {"short last word stays on the line",
             text,
             left,
             right,
             0,
             {{left, QStringLiteral("aa bb ")}, {left, QStringLiteral("cccccccccccc dd")}}});
    }
    {
        // Blanks at the start of the text and of every line are skipped; no other character
        // is special, a line feed included.
        const QString text = QStringLiteral("   Kat\nhus sol");
        cases.append({"leading blanks skipped, line feed is a letter",
                      text,
                      left,
                      700,
                      0,
                      {{left, QStringLiteral("Kat\nhus sol")}}});
    }
    return cases;
}

} // namespace

TEST(TextOut, BreaksLinesAtTheWordsTheRuleGives)
{
    // The cases rest on these widths; check them so a font change shows up here.
    ASSERT_GT(width(QStringLiteral("Kat hus sol")), width(QStringLiteral("Kat hus so")) + 1);
    ASSERT_GT(width(QStringLiteral("cccccccccccc dd")),
              width(QStringLiteral("cccccccccccc d")) + 1);

    for (const BreakCase& c : breakCases()) {
        SCOPED_TRACE(c.name);
        const Rendered drawn = paragraph(c.text, c.left, c.right, true, c.contX);
        const QImage expected = expectedLines(c.lines);
        EXPECT_EQ(drawn.y, kTop + int(c.lines.size()) * lineAdvance(arial16()));
        EXPECT_FALSE(isBlank(drawn.image));
        EXPECT_TRUE(drawn.image == expected) << "the lines differ from the expected ones";

        const Rendered measured = paragraph(c.text, c.left, c.right, false, c.contX);
        EXPECT_EQ(measured.y, drawn.y);
        EXPECT_TRUE(isBlank(measured.image)) << "measuring drew something";
        EXPECT_EQ(measureTextOut(arial16(), kTop, c.text, c.left, c.right, c.contX), drawn.y);
    }
}

TEST(TextOut, TrailingBlankIsDrawnAndAlignmentAppliesPerLine)
{
    // Right-aligned at left x the first line ends in its blank, so its ink stops one blank
    // short of x; centred lines are centred on x; with baseline or bottom alignment each
    // line's y is its baseline or the bottom of its cell.
    const QString text = QStringLiteral("Kat hus sol");
    const int x = 400;
    const int right = x + width(QStringLiteral("Kat hus so"));
    // Centring rounds half an odd width down: both lines have odd widths here, so a centre
    // one unit off shows in either rounding.
    ASSERT_EQ(width(QStringLiteral("Kat hus ")) % 2, 1);
    for (int align : {int(TaRight), int(TaCenter), int(TaLeft | TaBaseline),
                      int(TaCenter | TaBaseline), int(TaRight | TaBottom)}) {
        SCOPED_TRACE(align);
        const Rendered drawn = paragraph(text, x, right, true, 0, align);
        const QImage expected =
            expectedLines({{x, QStringLiteral("Kat hus ")}, {x, QStringLiteral("sol")}}, align);
        EXPECT_TRUE(drawn.image == expected);
        if ((align & TaHorizontalMask) != TaLeft) {
            const QImage withoutBlank =
                expectedLines({{x, QStringLiteral("Kat hus")}, {x, QStringLiteral("sol")}}, align);
            EXPECT_FALSE(drawn.image == withoutBlank);
        }
    }
}

// A tab is a character like any other: drawn where it was measured, not moved on to a tab
// stop, so every line's ink stays inside the box the line was measured for.
TEST(TextOut, TabIsDrawnWhereItWasMeasured)
{
    const QString text = QStringLiteral("Kat\thus sol");
    const int left = 50;
    const int right = left + width(QStringLiteral("Kat\thus so"));
    const Rendered drawn = paragraph(text, left, right, true);
    EXPECT_EQ(drawn.y, kTop + 2 * lineAdvance(arial16()));

    const int firstLineBottom = kTop + lineAdvance(arial16()) - 1;
    int inkRight = -1;
    for (int y = kTop; y <= firstLineBottom; ++y)
        for (int x = 0; x < drawn.image.width(); ++x)
            if (drawn.image.pixel(x, y) != kWhite)
                inkRight = std::max(inkRight, x);
    EXPECT_GT(inkRight, left + width(QStringLiteral("Kat\thu"))) << "the s of hus is drawn";
    EXPECT_LE(inkRight, left + width(QStringLiteral("Kat\thus"))) << "nothing beyond the line";
    EXPECT_LT(inkRight, right);
}

// An opaque background fills each line's cell, as wide as the line (its trailing blank
// included), and nothing else; the glyphs are drawn over it.
TEST(TextOut, OpaqueBackgroundFillsEachLinesCell)
{
    const QColor fill(200, 220, 240);
    const QString text = QStringLiteral("Kat hus sol");
    const int x = 100;
    const int right = x + width(QStringLiteral("Kat hus so"));
    QImage drawn = blankImage();
    {
        QPainter p(&drawn);
        p.setFont(arial16());
        p.setPen(Qt::black);
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(fill);
        textOut(p, kTop, text, x, right, true);
    }
    EXPECT_TRUE(
        drawn ==
        expectedLines({{x, QStringLiteral("Kat hus ")}, {x, QStringLiteral("sol")}}, TaLeft, fill));
    // The cell of the first line: filled from its left edge to the end of its blank.
    const FontMetrics m = textMetrics(arial16());
    const int lineEnd = x + width(QStringLiteral("Kat hus "));
    EXPECT_EQ(QColor(drawn.pixel(x, kTop)), fill);
    EXPECT_EQ(QColor(drawn.pixel(lineEnd - 1, kTop + m.height - 1)), fill);
    EXPECT_EQ(drawn.pixel(lineEnd, kTop), kWhite);
    EXPECT_EQ(drawn.pixel(x - 1, kTop), kWhite);
    EXPECT_EQ(drawn.pixel(x, kTop - 1), kWhite);
}

TEST(TextOut, EmptyOrBlankTextTakesOneLineAndDrawsNothing)
{
    for (const QString& text : {QString(), QStringLiteral("    ")}) {
        const Rendered drawn = paragraph(text, 50, 700, true);
        EXPECT_EQ(drawn.y, kTop + lineAdvance(arial16()));
        EXPECT_TRUE(isBlank(drawn.image));
    }
}

TEST(TextOut, LeavesThePaintersSettingsAsTheCallerSetThem)
{
    QImage image = blankImage();
    QPainter p(&image);
    const QFont font = createFont(QStringLiteral("Times New Roman"), 20, 700, true);
    p.setFont(font);
    p.setPen(QColor(10, 20, 30));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(200, 210, 220));
    DeviceContext dc(p);
    setTextAlign(dc, TaCenter | TaBaseline);
    textOut(dc, 10, QStringLiteral("Et afsnit med nogle ord der skal brydes flere gange."), 50, 200,
            true, 60);
    EXPECT_EQ(p.font(), font);
    EXPECT_EQ(p.pen().color(), QColor(10, 20, 30));
    EXPECT_EQ(p.backgroundMode(), Qt::OpaqueMode);
    EXPECT_EQ(p.background().color(), QColor(200, 210, 220));
    EXPECT_EQ(textAlign(dc), TaCenter | TaBaseline);
}

TEST(TextOut, CEntryTakesUtf8AndMatchesTheQtEntry)
{
    const QString text = QStringLiteral("Æbler og pærer på øen bliver ved med at gro år efter år.");
    const QByteArray utf8 = text.toUtf8();
    QImage a = blankImage();
    QImage b = blankImage();
    int ya = 0;
    int yb = 0;
    {
        QPainter p(&a);
        p.setFont(arial16());
        DeviceContext dc(p);
        ya = cDoTextOut(&dc, 30, utf8.constData(), 50, 250, 1, 0);
    }
    {
        QPainter p(&b);
        p.setFont(arial16());
        yb = textOut(p, 30, text, 50, 250, true, 0);
    }
    EXPECT_EQ(ya, yb);
    EXPECT_GT(ya, 30 + lineAdvance(arial16()));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(cDoTextOut(nullptr, 30, "x", 0, 100, 1, 0), 30);
}
