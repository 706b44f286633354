#pragma once
// The test library's string table and its one message routine.

#include <QString>

class QWidget;

// String number `id` of the test library's table.
QString qStr(int id);

// Shows a message box with caption "KESTRIN"; style and result as tessutil::messageBox.
int qMessage(QWidget* owner, const QString& text, int style = 0);
inline int qMessage(QWidget* owner, int stringId, int style = 0)
{
    return qMessage(owner, qStr(stringId), style);
}

// Numbers of the library's own texts that have no number elsewhere.
enum QStringId : int {
    StrDbErrorFallback = 5001, // "Error i databasanrop."
    StrCannotStorePerson = 5002,
    // Reports: the page frame, the cover and the score overview.
    StrReportBrand = 5200,   // "KESTRIN™" in the page header
    StrResultFor = 5201,     // "Testresultat for " before the name
    StrPageNumber = 5202,    // "Side %1"
    StrContinued = 5203,     // ", fortsat" after a caption on the next page
    StrValidityScore = 5204, // "Validitet = %1"
    StrPersonalityCode = 5205,
    StrSyndromeCode = 5206,
    StrTrademark = 5207,    // "™" after the test's name in the overview
    StrBaseRateAxis = 5208, // "BR" beside the chart's axis
    StrPdfNotStarted = 5209,
    StrPageNotStarted = 5210,
    // Texts of the test content: the test's full title and its authors line.
    StrTestTitle = 5250,
    StrTestAuthors = 5251,
    // A completed run that could not be stored, kept on the workstation.
    StrRunKept = 5404,
    // The recovery file could not be written during a run ("%1": its path).
    StrRecoveryNotWritten = 5405,
    // A stored test whose answers are not in the stored form, and person codes outside
    // their ranges, pointed out where the stored result is shown.
    StrAnswersDamaged = 5420,
    StrSexCodeOdd = 5421,
    StrInpatientCodeOdd = 5422,
    // An action refused because its row in the audit trail could not be written: what was
    // not done, then why ("%1": the database's answer).
    StrLoginNotRecorded = 5430,
    StrResultNotRecorded = 5431, // "%1": the person ID
    StrPrintNotRecorded = 5432,
    StrAuditNotWritten = 5433,
    // The database server refused the connection: every one of its connections is in use.
    StrServerFull = 5434,
    // The run's connection is broken and cannot be made again now (the server or the network
    // away): in Danish what that means, before the driver's words.
    StrConnectionBroken = 5435,
    // A paper form keyed twice: the title line of each keying, the differences found and
    // those left, the help text while they are settled, and the note of both keyings'
    // answers beside a differing item ("%1/%2" of "R", "F" and "–").
    StrFirstKeyingTitle = 5470,
    StrSecondKeyingTitle = 5471,
    StrSettlingTitle = 5472,
    StrKeyingsDiffer = 5473,   // "%1": how many items, "%2": their numbers
    StrDifferencesLeft = 5474, // "%1": how many are left, "%2": the first of them
    StrSettlingHelp = 5475,
    StrKeyingNote = 5476,
    StrNoteTrue = 5477,
    StrNoteFalse = 5478,
    StrNoteNone = 5479,
};
