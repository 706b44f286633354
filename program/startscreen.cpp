// The start screen: the picture, the notice and the buttons "&Ny test", "&Tidligere test"
// and "&Afslut".
#include "appstate.h"
#include "commands.h"
#include "dberrorbox.h"
#include "fonts.h"
#include "interruptedrun.h"
#include "mainwindow.h"
#include "paragraph.h"
#include "pstrings.h"
#include "screens.h"
#include "tessutil.h"

#include <QImage>
#include <QPainter>

QString noticeText()
{
    return pStr(31) + QStringLiteral("%1/%2").arg(QLatin1String(__DATE__)).arg(cDoDllVersion()) +
           QStringLiteral(". ") + pStr(201);
}

void setupStartScreen()
{
    app().currentScreen = StartScreen;
    centreMainWindow();
    placeButton(CmdButton91, 72, 48, 280, 110, 40);
    placeButton(CmdButton92, 73, 48, 330, 110, 40);
    placeButton(CmdButton90, 71, 48, 430, 110, 40);
    invalidateMainWindow();
}

void paintStartScreen(QPainter& dc)
{
    static const QImage picture(QStringLiteral(":/KESTRIN/bitmap227.png"));
    dc.drawImage(QPoint(0, 0), picture);
    dc.save();
    dc.setFont(tessutil::createFont(QStringLiteral("Arial"), 12));
    dc.setPen(Qt::black);
    DoParagraphOut(noticeText(), dc, 440, 210, 560);
    dc.restore();
}

// Before the new-test and earlier-tests screens: the connection, restored when the server
// or the network broke it, and a completed run that could not be stored offered again.
// False when the command cannot go on (or a continued run has chosen the next screen).
static bool readyForDatabaseWork()
{
    const ProgramState& a = app();
    return DoShowDbError(a.mainWindow, restoreConnection(a.connection, a.startDirectory)) &&
           !offerInterruptedRun();
}

void startScreenCommand(int id)
{
    if (id == CmdButton91 || id == CmdNewTest || id == CmdButton92 || id == CmdEarlierTests) {
        if (!readyForDatabaseWork())
            return;
    }
    switch (id) {
    case CmdButton91:
    case CmdNewTest:
        hideAllButtons();
        DoResetPerson();
        setupRegistrationScreen();
        break;
    case CmdButton92:
    case CmdEarlierTests:
        hideAllButtons();
        setupEarlierTestsScreen();
        break;
    case CmdButton90:
    case CmdCancel:
    case CmdEscape:
        destroyMainWindow();
        break;
    default:
        break;
    }
}
