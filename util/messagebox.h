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

// What a save-file dialog is asked for.
struct SaveFileRequest {
    QString title;
    QString directory;     // the folder it opens in
    QString proposedName;  // the file name it offers
    QString filter;        // one entry, "Label (*.*)"; "*.*" matches every file
    QString defaultSuffix; // added to a name typed without one
};

// The save-file dialog. The chosen path, or an empty text when the user cancels. A name
// without a suffix gets the default suffix; an existing file is taken only after the user
// confirms replacing it (a Yes/No box through messageBox(), "No" the default), otherwise the
// dialog asks again.
TESSUTIL_EXPORT QString saveFileName(QWidget* owner, const SaveFileRequest& request);

// Opens a written file in the desktop's viewer for its type, without waiting for it. The
// path is handed over as a file address, never as part of a command line. False when no
// viewer could be started (a desktop without a handler for the type).
TESSUTIL_EXPORT bool openInViewer(const QString& path);

// Loads Qt's Danish translations so that standard buttons read "Annuller", "Ja", "Nej".
TESSUTIL_EXPORT void installDanishTranslations(QCoreApplication* app);

namespace msgtest {
// While capture is on no box is shown: every call is recorded and answered with the next
// queued answer, or with the box's default button when none is queued.
TESSUTIL_EXPORT void setCapture(bool on);
TESSUTIL_EXPORT void setNextAnswer(int answer);
TESSUTIL_EXPORT QList<MessageRecord> takeMessages();
// While capture is on the save-file dialog is not shown either: it is recorded and answered
// with the next queued path (relative to the dialog's folder; empty: cancel), or cancelled
// when none is queued. Files to open are recorded, not opened.
TESSUTIL_EXPORT void setNextFileAnswer(const QString& path);
TESSUTIL_EXPORT QList<SaveFileRequest> takeFileRequests();
TESSUTIL_EXPORT QStringList takeOpenedFiles();
} // namespace msgtest

} // namespace tessutil
