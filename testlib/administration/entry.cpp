// The test run entry DoVelq_q.
#include "datastore.h"
#include "kestrin_q.h"
#include "keyfilter.h"
#include "qstrings.h"
#include "runstate.h"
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

extern "C" int DoVelq_q(QWidget* parentWindow, void* moduleInstance, int runType, int personId,
                        const TestPersonRecord* person, SQLHENV environment, SQLHDBC connection)
{
    Q_UNUSED(moduleInstance);
    TestRunState& rs = runState();
    rs = TestRunState();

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
        return 0;
    rs.personId = personId;
    rs.env = environment;
    rs.dbc = connection;
    rs.loginOpen = false;

    if (rs.personId != 0 && DoReadPersonRow() != 1)
        return 0;

    switch (runType) {
    case RunOnScreen:
    case RunPaperForm: {
        const int read = DoReadAnswerRow(MissingRowExpected);
        if (read == 1) {
            qMessage(parentWindow, 879);
            return 0;
        }
        if (read != 9)
            return 0;
        rs.newRun = true;
        rs.storedMode = 0;
        rs.highestItem = 0;
        rs.currentItem = rs.targetItem = 1;
        rs.answers = freshAnswers();
        if (runType == RunOnScreen) {
            rs.windowMode = ModeInstructions;
        } else {
            rs.windowMode = ModePaperForm;
            rs.paperCursor = 1;
        }
        break;
    }
    case RunShowResult:
        if (DoReadAnswerRow(MissingRowIsError) != 1) {
            qMessage(parentWindow, 881);
            return 0;
        }
        if (rs.storedMode != 9)
            qMessage(parentWindow, 882);
        rs.newRun = false;
        rs.windowMode = ModeResult;
        break;
    default:
        return 0;
    }
    rs.runType = runType;

    installRunKeyFilter();
    int result = 0;
    {
        TestRunWindow window(parentWindow);
        rs.runWindow = &window;
        result = window.exec();
        rs.runWindow = nullptr;
    }
    removeRunKeyFilter();
    rs.palette.clear();
    // No screen saver runs any more; this also lifts the run's task-switch lock.
    QGuiApplication::instance()->setProperty("screenSaverRunning", false);
    return result;
}
