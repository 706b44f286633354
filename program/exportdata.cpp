// Export of the register to a tab-separated text file.
#include "exportdata.h"

#include "dberrorbox.h"
#include "earliertests.h"
#include "installsettings.h"
#include "messagebox.h"
#include "outputfile.h"
#include "programaudit.h"
#include "programscoring.h"
#include "pstrings.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>

namespace {

// Carries a register export from the choice of groups to a finished file. The dialog turns its
// selected list rows into positions, and OK hands these with the codebook choice to
// exportToChosenFile, which asks for a path, opens the output and lets DoExportData fill it.
// groupsOf derives the groups anew from the same positions for the rows, the audit detail and the
// codebook, so the three agree. ExportResult brings back write failure, cancelling and the counts
// to report, and it is read before anything is committed.
enum ExportText : int {
    TxtCodebook = 5190,        // the dialog's check box of the codebook
    TxtCodebookNotSaved = 5191 // "%1\nHverken eksporten eller kodebogen er gemt."
};

// Puts the value in place of every "%s" of the text, be it a name or a count: withName(5138, "3")
// writes 3 there. Texts with "%1" markers go through arg() instead.
QString withName(int stringId, const QString& value)
{
    return pStr(stringId).replace(QStringLiteral("%s"), value);
}

// Lets the user pick groups and start exports. It keeps its own copy of the setup, which the OK
// handler passes on by reference for the length of an export.
class ExportDialog : public QDialog {
  public:
    explicit ExportDialog(const ExportSetup& setup) : QDialog(setup.mainWindow), m_setup(setup)
    {
        setObjectName(QStringLiteral("exportDialog"));
        const QFont& font = setup.font;
        auto* text = new QLabel(pStr(38), this);
        text->setObjectName(QStringLiteral("id1009"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("id1017"));
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The order of kGroupStringIds gives each group its list position, and groupsOf uses that
        // position as the group's index. Sorting or filtering this list would export the wrong
        // groups.
        for (const int id : exportfile::kGroupStringIds)
            m_list->addItem(pStr(id));
        m_codebook = new QCheckBox(pStr(TxtCodebook), this);
        m_codebook->setObjectName(QStringLiteral("exportCodebook"));
        m_codebook->setFont(font);
        auto* ok = new QPushButton(pStr(5006), this);
        ok->setObjectName(QStringLiteral("id1"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(pStr(70), this);
        cancel->setObjectName(QStringLiteral("id2"));
        for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(m_list),
                           static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
            w->setFont(font);

        // Without a primary screen the dialog is centred as on 800 x 600: (800 - 480) / 2 = 160
        // from the left and (600 - 390) / 2 = 105 from the top.
        QSize desktop(800, 600);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            desktop = screen->geometry().size();
        setFixedSize(480, 390);
        move((desktop.width() - 480) / 2, (desktop.height() - 390) / 2);
        m_list->setGeometry(20, 100, 300, 180);
        text->setGeometry(20, 10, 400, 95);
        cancel->setGeometry(140, 310, 100, 40);
        ok->setGeometry(20, 310, 100, 40);
        // Fits between the list, which ends at 100 + 180 = 280, and the buttons, which start at
        // 310: the check box takes 283 to 307.
        m_codebook->setGeometry(20, 283, 450, 24);
        setWindowTitle(withName(5131, QStringLiteral("KESTRIN")));

        // OK does not close the dialog, so several exports can follow each other with other
        // selections.
        connect(ok, &QPushButton::clicked, this, [this] {
            exportToChosenFile(this, m_setup, selectedPositions(), m_codebook->isChecked());
        });
        connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    }

  protected:
    // The dialog itself takes the focus, after the base class has done its part, so no child holds
    // it at first. Enter still presses OK, the default button.
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        setFocus(Qt::OtherFocusReason);
    }

  private:
    // Walks the rows from the top, so the positions come out ascending whatever order they were
    // clicked in.
    QList<int> selectedPositions() const
    {
        QList<int> rows;
        for (int row = 0; row < m_list->count(); ++row)
            if (m_list->item(row)->isSelected())
                rows.append(row);
        return rows;
    }

    ExportSetup m_setup;
    QListWidget* m_list = nullptr;
    QCheckBox* m_codebook = nullptr;
};

// The groups of the selected list positions.
exportfile::Groups groupsOf(const QList<int>& selected)
{
    exportfile::Groups groups;
    // Positions outside 0..kGroupCount - 1 are skipped, and a repeated one sets the same group
    // again. Positions 0 and 3 give a set with just those two groups.
    for (const int position : selected)
        if (position >= 0 && position < exportfile::kGroupCount)
            groups.set(size_t(position));
    return groups;
}

QString damagedRowsText(const std::vector<int>& ids)
{
    // The first IDs name the rows to look at; a long list would not fit the box.
    constexpr size_t kNamed = 20;
    QStringList named;
    for (size_t i = 0; i < ids.size() && i < kNamed; ++i)
        named << QString::number(ids[i]);
    // With 25 IDs the first 20 are named, followed by "..."; with exactly 20 there are no dots.
    if (ids.size() > kNamed)
        named << QStringLiteral("...");
    // The total counts all damaged rows, not just the named ones. It goes in first and is only
    // digits, so it cannot bring in a marker that the second arg() would fill.
    return pStr(5161).arg(ids.size()).arg(named.join(QStringLiteral(", ")));
}

} // namespace

void DoExportDialog(const ExportSetup& setup)
{
    ExportDialog dialog(setup);
    dialog.exec();
}

// The result is cleared first, so the caller can read it after either return value. A 1 says only
// that something was selected and the export ran: write failure and cancelling must be read from
// the result.
int DoExportData(QWidget* dialog, const ExportSetup& setup, const QList<int>& selected,
                 QIODevice& file, exportfile::ExportResult* result)
{
    *result = {};
    if (selected.isEmpty()) {
        pMessage(dialog, 190);
        return 0;
    }
    const exportfile::Groups groups = groupsOf(selected);
    const DbConnection& c = setup.connection;
    exportfile::ExportHooks hooks;
    hooks.showDbError = [&setup](SQLHSTMT stmt) {
        DoShowDbError(setup.mainWindow, dbFailure(setup.connection, stmt));
    };
    hooks.scoring = programScoringContext(setup.mainWindow, c);

    // A long export shows how far it is and can be cancelled.
    std::unique_ptr<QProgressDialog> progress;
    // Counted before the run because the total decides whether progress is shown and is the bar's
    // maximum: 1999 tests run without the dialog, 2000 with it.
    const long total = exportfile::countCompletedTests(c.dbc);
    if (total >= kExportProgressFrom) {
        progress = std::make_unique<QProgressDialog>(withName(5141, QString::number(total)),
                                                     pStr(70), 0, int(total), dialog);
        progress->setObjectName(QStringLiteral("exportProgress"));
        progress->setWindowTitle(QStringLiteral("KESTRIN"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        // By default the dialog resets and hides itself once the value reaches the maximum. Both
        // are turned off so that it stays until this function ends.
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setValue(0);
        hooks.progressEvery = 100;
        hooks.progress = [&progress](long rows) {
            // setValue on a modal progress dialog also processes events, which is how a click on
            // cancel gets in during the run. The cancel state is therefore read after it.
            progress->setValue(int(rows));
            return !progress->wasCanceled();
        };
    }
    *result = exportfile::exportTests(c.env, c.dbc, groups, exportfile::Encoding::Windows1252, file,
                                      hooks);
    return 1;
}

void exportToChosenFile(QWidget* dialog, const ExportSetup& setup, const QList<int>& selected,
                        bool withCodebook)
{
    const QString path = tessutil::saveFileName(dialog, {withName(5132, QStringLiteral("KESTRIN")),
                                                         QDir::currentPath(), pStr(5134),
                                                         pStr(5133), QStringLiteral("txt")});
    if (path.isEmpty())
        return;

    // Each export replaces the chosen file completely, and only once it is whole; with its
    // codebook, the two take their names together or not at all.
    tessutil::OutputFile file(path);
    tessutil::OutputFile codebookFile(exportfile::codebookPathBeside(path));
    file.setAccess(installationAccess(QDir::currentPath()));
    codebookFile.setAccess(installationAccess(QDir::currentPath()));
    if (!file.open()) {
        pMessage(nullptr, 5130);
        return;
    }
    // Serves both a codebook that cannot be opened and a failed joint commit. In the latter either
    // file may be the cause, so the export file's error is given when the codebook has none.
    const auto codebookFailed = [&codebookFile, &file] {
        const QString reason =
            codebookFile.errorString().isEmpty() ? file.errorString() : codebookFile.errorString();
        pMessage(nullptr, pStr(TxtCodebookNotSaved).arg(reason));
    };
    // Opened before the export runs, so that a codebook that cannot be made stops the work at once
    // and not after a long run.
    if (withCodebook && !codebookFile.open()) {
        codebookFailed();
        return;
    }
    exportfile::ExportResult result;
    const int written = DoExportData(dialog, setup, selected, *file.device(), &result);
    // Nothing was chosen to export: the file stays as it was made, empty and unopened.
    if (written != 1) {
        codebookFile.cancel();
        file.commit();
        return;
    }
    // A file that could not be written to the end, or whose export was cancelled, is not
    // left behind looking like a finished export.
    if (result.writeFailed) {
        file.cancel();
        pMessage(nullptr, 5130);
        return;
    }
    if (result.cancelled) {
        file.cancel();
        pMessage(dialog, 5140);
        return;
    }
    // The export is recorded before its file appears under the chosen name: an export that
    // the audit trail cannot record is not left behind.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // The native form is for the audit trail and the messages; the viewer gets fullPath.
    const QString shownPath = QDir::toNativeSeparators(fullPath);
    if (!DoShowDbError(dialog, recordAction(setup.connection, db::AuditAction::Export, 0,
                                            exportfile::auditDetail(groupsOf(selected), result.rows,
                                                                    shownPath),
                                            pStr(5170).arg(shownPath)))) {
        codebookFile.cancel();
        file.cancel();
        return;
    }
    if (withCodebook) {
        // Must be given the same groups and encoding as the export, or it would describe other
        // columns than the file holds.
        const std::string text = exportfile::codebook(
            groupsOf(selected), exportfile::Encoding::Windows1252, exportfile::Format::Tab);
        codebookFile.device()->write(text.data(), qint64(text.size()));
        if (!tessutil::commitTogether(file, codebookFile)) {
            codebookFailed();
            return;
        }
    } else if (!file.commit()) {
        pMessage(nullptr, 5130);
        return;
    }
    // From here on the file is in place. These boxes only report on its content, and several may
    // follow each other.
    if (result.replacedFields > 0)
        pMessage(dialog, withName(5138, QString::number(result.replacedFields)));
    if (result.testsWithFailedLookup > 0)
        pMessage(dialog, withName(5139, QString::number(result.testsWithFailedLookup)));
    if (!result.damagedRows.empty())
        pMessage(dialog, damagedRowsText(result.damagedRows), tessutil::MsgIconWarning);
    // Where no viewer starts, the user is told where the file is and what it holds.
    if (!tessutil::openInViewer(fullPath))
        pMessage(dialog, pStr(5150).arg(shownPath, QString::number(result.rows)));
}
