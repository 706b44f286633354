#pragma once
// The register's rules without a window.

#include "database.h"

#include <QString>

class QWidget;

// A header click: the clicked column becomes the sort column and the direction flips,
// whichever column was clicked.
void nextSortState(int clickedColumn, int& sortColumn, bool& descending);

// A message of the string table with the person's name for its "%s" (message 39 and 40
// follow it directly with the genitive "s").
QString personMessage(int stringId, const QString& name);

// The register's backup command; it returns when its dialog is done. (The export is in
// exportdata.h.)
// `owner` owns the dialog and the boxes; the database is copied from the start-up directory.
void backupDatabase(QWidget* owner, const DbConnection& connection, const QString& startDirectory);
