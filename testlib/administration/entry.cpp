// The test run entry DoVelq_q.
#include "dbfailure.h"
#include "installsettings.h"
#include "kestrin_q.h"
#include "keyfilter.h"
#include "messagebox.h"
#include "paperform.h"
#include "qstrings.h"
#include "recovery.h"
#include "runstate.h"
#include "storedrow.h"
#include "tessutil.h"
#include "testrunwindow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

// The run's palette: the colour table of bitmap 215, padded with black to 256 entries.
static bool buildPalette(QVector<QRgb>& palette)
{
    const QImage bitmap(QStringLiteral(":/KESTRIN_q/bitmap215.png"));
    if (bitmap.isNull())
        return false;
    palette = bitmap.colorTable();
    palette.resize(256, qRgb(0, 0, 0));
    return true;
}

// Sets the light grey class background on the main window (and so on its screens from
// this run on); the test-run window paints its own pages.
static void setGreyBackground(QWidget* parent)
{
    if (!parent)
        return;
    QPalette pal = parent->palette();
    pal.setColor(QPalette::Window, QColor(230, 230, 230));
    parent->setPalette(pal);
    parent->setProperty("classBackground", QColor(230, 230, 230));
}

// Entry steps 1 to 9: the new run filled in; false when the run cannot start.
static bool prepareRun(TestRunState& rs, QWidget* parentWindow, int personId,
                       const TestPersonRecord* person, SQLHENV environment, SQLHDBC connection)
{
    rs.timerFrequency = 1000000000; // steady clock in nanoseconds
    rs.parentWindow = parentWindow;
    setGreyBackground(parentWindow);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        rs.screenWidth = screen->geometry().width();
        rs.screenHeight = screen->geometry().height();
    }
    rs.exampleAnswers = "999";
    if (person)
        rs.person = *person;
    rs.paletteMode = CDoCheckResolution(parentWindow) == 8;
    if (!buildPalette(rs.palette))
        return false;
    rs.personId = personId;
    rs.env = environment;
    rs.dbc = connection;
    rs.loginOpen = false;

    return rs.personId == 0 || showDbFailure(runMessageOwner(rs), readPersonRow(rs)) == 1;
}

// A new run's person may not have a result yet: 1 when none exists, 0 otherwise (reported).
static int checkNoResultYet(TestRunState& rs, QWidget* parentWindow)
{
    const int read = showDbFailure(runMessageOwner(rs), readAnswerRow(rs, MissingRowExpected));
    if (read == 1) {
        qMessage(parentWindow, 879);
        return 0;
    }
    return read == 9 ? 1 : 0;
}

// Entry steps 11 to 14: the test-run window, modal, until the run ends.
static int runWindow(TestRunState& rs, QWidget* parentWindow)
{
    installRunKeyFilter(rs);
    int result = 0;
    {
        TestRunWindow window(rs, parentWindow);
        rs.runWindow = &window;
        result = window.exec();
        rs.runWindow = nullptr;
    }
    removeRunKeyFilter();
    rs.palette.clear();
    // No screen saver runs any more; this also lifts the run's task-switch lock.
    QGuiApplication::instance()->setProperty("screenSaverRunning", false);
    // The run went (at least in part) without its recovery file: a crash would have lost it,
    // and a later run may do the same until the folder is put right.
    if (rs.recoveryFailed)
        qMessage(parentWindow, qStr(StrRecoveryNotWritten).arg(recoveryFilePath()),
                 tessutil::MsgIconWarning);
    if (rs.unstored) {
        // Completed but not stored: nothing of the run is in the database, and the file
        // keeps it until it is (or the test leader discards it).
        if (!rs.recoveryWritten.isEmpty())
            qMessage(parentWindow, StrRunKept, tessutil::MsgIconWarning);
        return result;
    }
    // Every other end of a new run ends its recovery file.
    dropRunRecovery(rs);
    return result;
}

extern "C" int DoVelq_q(QWidget* parentWindow, void* moduleInstance, int runType, int personId,
                        const TestPersonRecord* person, SQLHENV environment, SQLHDBC connection)
{
    Q_UNUSED(moduleInstance);
    TestRunState rs; // this run, handed to everything that serves it until the entry returns
    if (!prepareRun(rs, parentWindow, personId, person, environment, connection))
        return 0;

    switch (runType) {
    case RunOnScreen:
    case RunPaperForm: {
        if (checkNoResultYet(rs, parentWindow) != 1)
            return 0;
        rs.newRun = true;
        rs.storedMode = 0;
        rs.highestItem = 0;
        rs.currentItem = rs.targetItem = 1;
        rs.answers = freshAnswers();
        if (runType == RunOnScreen)
            rs.windowMode = ModeInstructions;
        else
            beginKeying(rs, installSettingsDoubleEntry());
        break;
    }
    case RunShowResult:
        if (showDbFailure(runMessageOwner(rs), readAnswerRow(rs, MissingRowIsError)) != 1) {
            qMessage(parentWindow, 881);
            return 0;
        }
        // A damaged answer string would be scored as if it were answers: not shown at all.
        if (!isStoredAnswerForm(rs.answers)) {
            qMessage(parentWindow, qStr(StrAnswersDamaged).arg(rs.personId),
                     tessutil::MsgIconWarning);
            return 0;
        }
        // Not shown unless the audit trail records that it was.
        if (!recordResultShown(parentWindow, rs))
            return 0;
        if (rs.storedMode != 9)
            qMessage(parentWindow, 882);
        // Times that cannot be read are told; the result is shown without them.
        showDbFailure(runMessageOwner(rs), readResponseTimeRows(rs));
        rs.newRun = false;
        rs.windowMode = ModeResult;
        break;
    default:
        return 0;
    }
    rs.runType = runType;
    return runWindow(rs, parentWindow);
}

extern "C" int DoFindInterruptedRun(InterruptedRun* run)
{
    RecoveryRecord record;
    QString setAside;
    switch (readRecoveryFile(&record, &setAside)) {
    case RecoveryState::None:
        return 0;
    case RecoveryState::Damaged:
        if (run)
            run->setAside = setAside;
        return -1;
    case RecoveryState::Found:
        break;
    }
    if (run) {
        run->person = record.person;
        run->runType = record.runType;
        run->item = record.item;
        run->answered = int(record.answers.count(kAnswerTrue) + record.answers.count(kAnswerFalse));
        run->setAside.clear();
    }
    return 1;
}

extern "C" void DoDiscardInterruptedRun()
{
    removeRecoveryFile();
}

extern "C" int DoResumeVelq_q(QWidget* parentWindow, SQLHENV environment, SQLHDBC connection)
{
    RecoveryRecord record;
    if (readRecoveryFile(&record, nullptr) != RecoveryState::Found)
        return 0;
    // The run was never stored: a new run of a person without an ID, as it was begun.
    record.person.ID = 0;
    TestRunState rs; // this run, as in DoVelq_q
    if (!prepareRun(rs, parentWindow, 0, &record.person, environment, connection))
        return 0;
    if (checkNoResultYet(rs, parentWindow) != 1)
        return 0;
    rs.runType = record.runType;
    rs.newRun = true;
    rs.storedMode = 0;
    rs.highestItem = record.highestItem;
    rs.answers = record.answers;
    rs.exampleAnswers = record.exampleAnswers;
    // A form keyed twice goes on as it began, whatever the installation says now.
    rs.keying = record.keying;
    // The items answered before the interruption keep their times; the clock goes on from them.
    rs.responseClock.restore(record.times);
    if (record.runType == RunOnScreen) {
        // The item page at the item where the run stopped; the example is behind it.
        rs.windowMode = ModeItems;
        rs.currentItem = rs.targetItem = record.item;
    } else {
        // The form with its cursor on the item where the run stopped.
        enterPaperForm(rs);
        rs.currentItem = rs.targetItem = 1;
        rs.paperCursor = record.item;
    }
    // The file stands for this run until the run writes its own.
    rs.recoveryWritten = encodeRecovery(record);
    return runWindow(rs, parentWindow);
}
