// The report selection dialog and the remembered selection string.
#include "messagebox.h"
#include "modal.h"
#include "qstrings.h"
#include "reportselection.h"
#include "testrunwindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using tessutil::msgtest::takeMessages;

namespace {

// The one QSettings object that store, stored and the tests share, built on first use. The
// organisation and application names decide where the platform keeps the value, so they must match
// the ones readSelectedReports reads under.
QSettings& settings()
{
    static QSettings s(QStringLiteral("Tarnvale Rizurez"), QStringLiteral("KESTRIN"));
    return s;
}

void store(const QString& value)
{
    settings().setValue(QStringLiteral("SelectedReports"), value);
    // Writes the change out now instead of leaving it to a later turn of the event loop.
    settings().sync();
}

QString stored()
{
    // Takes in what was written elsewhere since the last read; a missing key comes back as an
    // empty string.
    settings().sync();
    return settings().value(QStringLiteral("SelectedReports")).toString();
}

// The sections (1..10) that the ticks hold.
std::vector<int> ticked(const SectionTicks& t)
{
    std::vector<int> out;
    // The ticks count from 0 and the sections from 1. The result is ascending, so it compares
    // directly with a literal list.
    for (int k = 1; k <= kSectionCount; ++k)
        if (t[k - 1])
            out.push_back(k);
    return out;
}

} // namespace

// Character k of the text, counted from 0, belongs to section k, and character 0 to none.
// "01000000100000000000" has a 1 at places 1 and 8 and ticks those sections. A short text leaves
// the sections beyond its end unticked, places past 10 are ignored, and "02x11" ticks 3 and 4
// because 2 and x are no ticks.
TEST(Selection, StoredTextsTickWhatTheyReach)
{
    struct Case {
        const char* stored;
        std::vector<int> sections;
    } cases[] = {
        {"01000000100000000000", {1, 8}},
        {"00100000010000000000", {2, 9}},
        {"0111111111", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"0101", {1, 3}},
        {"01", {1}},
        {"1", {}},
        {"", {}},
        {"0000000000111111111", {10}},
        {"00000000000111111111", {}},
        {"02x11", {3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ticked(ticksFromSelection(c.stored)), c.sections) << c.stored;

    SectionTicks t{};
    EXPECT_EQ(selectionFromTicks(t), QByteArray("00000000000000000000"));
    // Sections 1 and 9, which become places 1 and 9 of the 20 characters written.
    t[0] = t[8] = true;
    EXPECT_EQ(selectionFromTicks(t), QByteArray("01000000010000000000"));
    t[9] = true;
    EXPECT_EQ(selectionFromTicks(t), QByteArray("01000000011000000000"));
}

TEST(Selection, TheRememberedValueIsReadOnlyWhenItFits)
{
    store(QStringLiteral("01000000100000000000"));
    EXPECT_EQ(readSelectedReports(), QByteArray("01000000100000000000"));
    // A text one character too long is given up whole, not cut to its first 20; a missing key
    // gives the same empty result.
    store(QStringLiteral("010000001000000000001"));
    EXPECT_TRUE(readSelectedReports().isEmpty()) << "21 characters do not fit";
    settings().remove(QStringLiteral("SelectedReports"));
    EXPECT_TRUE(readSelectedReports().isEmpty());
}

class SelectionDialog : public ::testing::Test {
  protected:
    // Drops messages left by an earlier test, so a later check for none sees this test's own.
    void SetUp() override { takeMessages(); }
    // Opens the dialog, performs the steps on it and returns what exec returned. exec blocks in
    // its own event loop, so the driver has to exist before the call; the check on ran() catches a
    // dialog that never came up, whose steps would otherwise be skipped silently.
    int run(const std::function<void(ReportSelectionDialog*)>& steps)
    {
        QWidget owner;
        owner.setObjectName(QStringLiteral("testRunWindow"));
        // The print callback only collects the selection text, so no printer is involved.
        ReportSelectionDialog dialog([this](const QByteArray& s) { printed.push_back(s); },
                                     controlFont(), &owner);
        ModalDriver driver(
            QStringLiteral("reportSelectionDialog"),
            [&](QWidget* w) { steps(static_cast<ReportSelectionDialog*>(w)); },
            ModalDriver::DriverCloses);
        const int result = dialog.exec();
        EXPECT_TRUE(driver.ran());
        return result;
    }
    static QCheckBox* box(QWidget* d, int section)
    {
        // Section 1 is id1052 and section 10 is id1061; id1051 itself is the button that clears
        // the ticks.
        return d->findChild<QCheckBox*>(QStringLiteral("id%1").arg(1051 + section));
    }
    static void click(QWidget* d, int id)
    {
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("id%1").arg(id)),
                          Qt::LeftButton);
    }
    std::vector<QByteArray> printed;
};

TEST_F(SelectionDialog, OpensWithTheRememberedTicksAndItsLayout)
{
    store(QStringLiteral("01000000100000000000"));
    const int result = run([&](ReportSelectionDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("KESTRIN  Rapporter"));
        // The boxes of sections 1 to 9 where they were; section 10 in the row below, and
        // what lies below moved down by that row.
        EXPECT_EQ(d->size(), QSize(350, 407));
        EXPECT_FALSE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(ticked(d->ticks()), (std::vector<int>{1, 8}));
        for (int k = 1; k <= 10; ++k) {
            ASSERT_TRUE(box(d, k)) << k;
            EXPECT_EQ(box(d, k)->geometry(), QRect(20, 40 + 22 * (k - 1), 300, 20)) << k;
            // The captions are strings 731 to 738 for sections 1 to 8, then 910 and 5700.
            EXPECT_EQ(box(d, k)->text(), qStr(k == 10 ? 5700 : k == 9 ? 910 : 730 + k));
        }
        EXPECT_EQ(box(d, 1)->text(), QStringLiteral("Score oversigt"));
        EXPECT_EQ(box(d, 9)->text(), QStringLiteral("Alle svar"));
        auto* group = d->findChild<QGroupBox*>(QStringLiteral("id1066"));
        EXPECT_EQ(group->title(), QStringLiteral("Marker rapporter, som skal udskrives"));
        EXPECT_EQ(group->geometry(), QRect(10, 10, 320, 297));
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("id1"));
        EXPECT_EQ(ok->geometry(), QRect(10, 327, 100, 40));
        EXPECT_EQ(box(d, 10)->text(), QStringLiteral("Svartider"));
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("id1050"))->geometry(),
                  QRect(20, 267, 140, 26));
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("id2"))->text(),
                  QStringLiteral("&Afbryd"));
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("id1051"))->text(),
                  QStringLiteral("&Fjern alle markeringer"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(stored(), QStringLiteral("01000000100000000000")) << "Afbryd stores nothing";
}

TEST_F(SelectionDialog, OkStoresTheTicksPrintsAndStaysOpen)
{
    store(QStringLiteral("0101"));
    bool openAfterOk = false;
    const int result = run([&](ReportSelectionDialog* d) {
        EXPECT_EQ(ticked(d->ticks()), (std::vector<int>{1, 3}));
        // The ticks already show sections 1 and 3, but selection() stays at twenty zeros until OK
        // is pressed.
        EXPECT_EQ(d->selection(), QByteArray(20, '0'));
        // Sections 2 and 9 only.
        click(d, 1051);
        // Aims near the left edge, at the indicator. The middle of a box 300 wide can lie past its
        // caption, where a QCheckBox takes no click.
        QTest::mouseClick(box(d, 2), Qt::LeftButton, {}, QPoint(8, 10));
        QTest::mouseClick(box(d, 9), Qt::LeftButton, {}, QPoint(8, 10));
        QTest::keyClick(d, Qt::Key_Return);
        EXPECT_EQ(stored(), QStringLiteral("00100000010000000000"));
        openAfterOk = d->isVisible();
        click(d, 1050);
        click(d, 1);
        EXPECT_EQ(stored(), QStringLiteral("01111111111000000000"));
        // Nothing ticked: stored, nothing printed.
        click(d, 1051);
        click(d, 1);
        EXPECT_EQ(stored(), QStringLiteral("00000000000000000000"));
        click(d, 2);
    });
    // The dialog was left through Afbryd, so the result is 0 despite the three OKs before.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], QByteArray("00100000010000000000"));
    EXPECT_EQ(printed[1], QByteArray("01111111111000000000"));
    EXPECT_TRUE(takeMessages().isEmpty());
}
