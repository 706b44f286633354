#include "messagebox.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace tessutil {

namespace {
struct CaptureState {
    bool on = false;
    QList<int> answers;
    QList<MessageRecord> records;
};
CaptureState& capture()
{
    static CaptureState state;
    return state;
}

int defaultAnswer(int style)
{
    const bool second = (style & MsgDefButton2) != 0;
    switch (style & 0xF) {
    case MsgOkCancel:
        return second ? IdCancel : IdOk;
    case MsgYesNo:
        return second ? IdNo : IdYes;
    default:
        return IdOk;
    }
}
} // namespace

int messageBox(QWidget* owner, const QString& text, const QString& caption, int style)
{
    CaptureState& cap = capture();
    if (cap.on) {
        MessageRecord rec{caption, text, style, owner ? owner->objectName() : QString(), 0};
        rec.answer = cap.answers.isEmpty() ? defaultAnswer(style) : cap.answers.takeFirst();
        cap.records.append(rec);
        return rec.answer;
    }

    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(caption);
    box.setText(text);
    switch (style & 0xF0) {
    case MsgIconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    QMessageBox::StandardButton first = QMessageBox::Ok, second = QMessageBox::NoButton;
    if ((style & 0xF) == MsgOkCancel)
        second = QMessageBox::Cancel;
    else if ((style & 0xF) == MsgYesNo)
        first = QMessageBox::Yes, second = QMessageBox::No;
    box.setStandardButtons(second == QMessageBox::NoButton ? QMessageBox::StandardButtons(first)
                                                           : (first | second));
    const bool useSecond = (style & MsgDefButton2) && second != QMessageBox::NoButton;
    box.setDefaultButton(useSecond ? second : first);
    box.setEscapeButton(second != QMessageBox::NoButton ? second : first);
    if (!owner)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);

    switch (box.exec()) {
    case QMessageBox::Cancel:
        return IdCancel;
    case QMessageBox::Yes:
        return IdYes;
    case QMessageBox::No:
        return IdNo;
    default:
        return IdOk;
    }
}

void installDanishTranslations(QCoreApplication* app)
{
    auto* translator = new QTranslator(app);
    if (translator->load(QLocale(QLocale::Danish, QLocale::Denmark), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(translator);
    else
        delete translator;
}

namespace msgtest {
void setCapture(bool on)
{
    capture().on = on;
    if (!on) {
        capture().answers.clear();
        capture().records.clear();
    }
}
void setNextAnswer(int answer)
{
    capture().on = true;
    capture().answers.append(answer);
}
QList<MessageRecord> takeMessages()
{
    QList<MessageRecord> out;
    out.swap(capture().records);
    return out;
}
} // namespace msgtest

} // namespace tessutil
