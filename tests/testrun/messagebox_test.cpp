// The one message routine with real boxes: Danish standard buttons, the default button,
// Esc, and what the caller receives.
#include "messagebox.h"
#include "modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessutil;

namespace {

// Shows a real box; `act` runs on it once it is open and answers it.
int showReal(int style, const std::function<void(QMessageBox*)>& act)
{
    // Capture is on for the whole test program, so it is lifted for the one real box and set again
    // before the result is checked.
    msgtest::setCapture(false);
    // Made before the box because messageBox() returns only once the box has been answered.
    ModalDriver box(QStringLiteral("messageBox"), [&](QWidget* w) {
        auto* b = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(b);
        act(b);
    });
    const int answer =
        messageBox(nullptr, QStringLiteral("Er du sikker?"), QStringLiteral("KESTRIN"), style);
    msgtest::setCapture(true);
    EXPECT_TRUE(box.ran());
    return answer;
}

QStringList buttonTexts(QMessageBox* box)
{
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << b->text().remove(u'&');
    // Sorted, since the order of the buttons on screen depends on the platform's style; the '&'
    // removed above only marks the shortcut letter.
    texts.sort();
    return texts;
}

} // namespace

// Return presses the default button, which MsgDefButton2 makes the second one, Nej; Esc answers as
// Annuller; a click on OK gives IdOk.
TEST(MessageBox, DanishButtonsDefaultsAndAnswers)
{
    QStringList texts;
    QString defaultText;
    EXPECT_EQ(showReal(MsgYesNo | MsgDefButton2,
                       [&](QMessageBox* box) {
                           texts = buttonTexts(box);
                           defaultText = box->defaultButton()->text().remove(u'&');
                           EXPECT_EQ(box->windowTitle(), QStringLiteral("KESTRIN"));
                           QTest::keyClick(box, Qt::Key_Return);
                       }),
              IdNo);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Ja"), QStringLiteral("Nej")}));
    EXPECT_EQ(defaultText, QStringLiteral("Nej"));

    EXPECT_EQ(showReal(MsgOkCancel,
                       [&](QMessageBox* box) {
                           texts = buttonTexts(box);
                           QTest::keyClick(box, Qt::Key_Escape);
                       }),
              IdCancel);
    EXPECT_TRUE(texts.contains(QStringLiteral("Annuller"))) << texts.join(u',').toStdString();

    EXPECT_EQ(showReal(MsgOk, [&](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }),
              IdOk);
}

// Two captured boxes share one queued answer: the first takes IdYes and uses it up, the second
// falls back to its default button, No. Both are recorded in order, the answer with the text.
TEST(MessageBox, CapturedBoxesAreRecordedAndAnswered)
{
    // Clears records of earlier tests, so that the two below are the only ones.
    msgtest::takeMessages();
    msgtest::setNextAnswer(IdYes);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("a"), QStringLiteral("KESTRIN"), MsgYesNo), IdYes);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("b"), QStringLiteral("KESTRIN"),
                         MsgYesNo | MsgDefButton2),
              IdNo); // no queued answer: the default button
    const auto records = msgtest::takeMessages();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].text, QStringLiteral("a"));
    EXPECT_EQ(records[1].answer, IdNo);
}
