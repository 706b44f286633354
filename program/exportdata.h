#pragma once
// The export of the register: the export dialog, the save-file question and the run over
// every completed test in the export file's format.

#include "database.h"
#include "exportfile.h"

#include <QFont>
#include <QList>

class QIODevice;
class QWidget;

// What the export works with: the main window (the owner of the dialog and of the scoring's
// boxes), the program's connection and the dialog's font.
struct ExportSetup {
    QWidget* mainWindow = nullptr;
    DbConnection connection;
    QFont font;
};

// From this many completed tests on the export shows its progress with a cancel button.
constexpr long kExportProgressFrom = 2000;

// Opens the export dialog on the main window; returns when the user presses "&Afbryd".
void DoExportDialog(const ExportSetup& setup);

// Writes the header and the rows of the selected groups (list positions 0..10) to the open
// file. 1 when it wrote the file, 0 when nothing was selected (message 190). Database
// failures show the program's error box; `result` tells what else happened.
int DoExportData(QWidget* dialog, const ExportSetup& setup, const QList<int>& selected,
                 QIODevice& file, exportfile::ExportResult* result);

// The dialog's OK: asks for the file, writes it, reports and opens it in the text viewer.
// `withCodebook`: the codebook of its columns is written beside it ("<name>.codebook.tsv"),
// and the two take their names together or not at all.
void exportToChosenFile(QWidget* dialog, const ExportSetup& setup, const QList<int>& selected,
                        bool withCodebook = false);
