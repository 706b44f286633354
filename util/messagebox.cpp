/*
 * Shows message boxes and save-file dialogs and opens files in the desktop's viewer or, while
 * capture is on, only records these requests. Each of these calls looks at one shared CaptureState
 * first; the msgtest functions fill its answer queues and empty its record lists. The overwrite
 * question of saveFileName() goes through messageBox(), so under capture it takes its answer from
 * the same queue as other boxes.
 */
#include "messagebox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>

#include "stringtable.h"

namespace tessutil {

namespace {
// Answers are taken from the front and records added at the back, so both run in call order.
struct CaptureState {
    bool on = false;
    QList<int> answers;
    QList<MessageRecord> records;
    QStringList fileAnswers;
    QList<SaveFileRequest> fileRequests;
    QStringList openedFiles;
};
CaptureState& capture()
{
    static CaptureState state;
    return state;
}

// The answer under capture when none is queued. Style 0x134 (Yes/No, warning, second button
// default) has the low digit 4 and bit 0x100 set, so it gives IdNo.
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

// The platform dialog, without its own overwrite question (asked below, the same way on
// every platform and under test).
QString askForFile(QWidget* owner, const SaveFileRequest& request)
{
    CaptureState& cap = capture();
    if (cap.on) {
        cap.fileRequests.append(request);
        if (cap.fileAnswers.isEmpty())
            return {};
        const QString answer = cap.fileAnswers.takeFirst();
        // An absolute answer is kept as it is; a relative one is joined to the folder.
        return answer.isEmpty() ? answer : QDir(request.directory).absoluteFilePath(answer);
    }
    QFileDialog dialog(owner, request.title, request.directory);
    dialog.setObjectName(QStringLiteral("saveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // "*.*" means every file here, as on the desktop it comes from, not only names with a dot.
    QString filter = request.filter;
    if (filter.contains(QStringLiteral("(*.*)"))) {
        filter.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        // The rewritten pattern would show as "Label (*)", so the dialog is told to show the label
        // alone.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
    }
    dialog.setNameFilter(filter);
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
} // namespace

// Goes round until the dialog is cancelled, the name is new or the replacement is confirmed. Under
// capture each round takes one queued path: with a single path to an existing file and no queued
// box answer, the box answers No, the second round finds no path, and the result is empty.
QString saveFileName(QWidget* owner, const SaveFileRequest& request)
{
    for (;;) {
        QString path = askForFile(owner, request);
        if (path.isEmpty())
            return path;
        const QFileInfo info(path);
        // Done before the existence check, so the question is about the name that will be
        // returned: "report" with the suffix "pdf" is checked as "report.pdf".
        if (info.suffix().isEmpty() && !request.defaultSuffix.isEmpty() && !info.isDir())
            path += u'.' + request.defaultSuffix;
        if (!QFileInfo::exists(path))
            return path;
        const QString question =
            utilString(5130).replace(QStringLiteral("%s"), QDir::toNativeSeparators(path));
        if (messageBox(owner, question, request.title, MsgYesNo | MsgIconWarning | MsgDefButton2) ==
            IdYes)
            return path;
    }
}

bool openInViewer(const QString& path)
{
    CaptureState& cap = capture();
    if (cap.on) {
        cap.openedFiles.append(path);
        return true;
    }
    // A file address needs a full path, so a relative one is resolved against the current folder
    // first.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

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
    // The icon is compared as a whole digit, not bit by bit: 0x30 (warning) contains both 0x10 and
    // 0x20.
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
    // A lone OK stays the default even with MsgDefButton2, as in defaultAnswer().
    const bool useSecond = (style & MsgDefButton2) && second != QMessageBox::NoButton;
    box.setDefaultButton(useSecond ? second : first);
    // Escape in a Yes/No box therefore returns IdNo, and in a lone OK box IdOk.
    box.setEscapeButton(second != QMessageBox::NoButton ? second : first);
    if (!owner)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);

    // exec() returns Qt's button values, which differ from the Id values callers expect.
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
    // Owned by the application, because installTranslator() does not take ownership and the
    // translator must outlive this call.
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
    // Leftover answers and records are dropped so they cannot reach the next capture; switching on
    // keeps what is queued.
    if (!on) {
        capture().answers.clear();
        capture().records.clear();
        capture().fileAnswers.clear();
        capture().fileRequests.clear();
        capture().openedFiles.clear();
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
    // Swapping empties the list, so the next call returns only newer messages.
    out.swap(capture().records);
    return out;
}
void setNextFileAnswer(const QString& path)
{
    capture().on = true;
    capture().fileAnswers.append(path);
}
QList<SaveFileRequest> takeFileRequests()
{
    QList<SaveFileRequest> out;
    out.swap(capture().fileRequests);
    return out;
}
QStringList takeOpenedFiles()
{
    QStringList out;
    out.swap(capture().openedFiles);
    return out;
}
} // namespace msgtest

} // namespace tessutil
