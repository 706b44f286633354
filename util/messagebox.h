#pragma once
// The one place where message boxes are shown. Each deliverable's own message routine
// takes its text from its string table and calls messageBox(); tests switch on capture
// mode, queue answers with setNextAnswer() and read back what would have been shown.

#include "tessutil_export.h"

#include <QList>
#include <QString>

class QWidget;
class QCoreApplication;

namespace tessutil {

// Styles and results keep the values of the classic message box so callers can pass
// them through unchanged.
enum MessageStyle : int {
    MsgOk = 0x0,
    MsgOkCancel = 0x1,
    MsgYesNo = 0x4,
    MsgIconError = 0x10,
    MsgIconQuestion = 0x20,
    MsgIconWarning = 0x30,
    MsgIconInformation = 0x40,
    MsgDefButton2 = 0x100,
};
enum MessageResult : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

struct MessageRecord {
    QString caption;
    QString text;
    int style = 0;
    QString owner; // object name of the owner window, empty when it has none
    int answer = 0;
};

TESSUTIL_EXPORT int messageBox(QWidget* owner, const QString& text, const QString& caption,
                               int style);

// Loads Qt's Danish translations so that standard buttons read "Annuller", "Ja", "Nej".
TESSUTIL_EXPORT void installDanishTranslations(QCoreApplication* app);

namespace msgtest {
// While capture is on no box is shown: every call is recorded and answered with the next
// queued answer, or with the box's default button when none is queued.
TESSUTIL_EXPORT void setCapture(bool on);
TESSUTIL_EXPORT void setNextAnswer(int answer);
TESSUTIL_EXPORT QList<MessageRecord> takeMessages();
} // namespace msgtest

} // namespace tessutil
