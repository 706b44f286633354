/*
 * Fills the start screen and turns its commands into three signals, leaving what follows to the
 * receiver. Entering the screen places the shared buttons and asks for a repaint, which draws the
 * picture first and the notice over it.
 */
#include "startscreen.h"

#include "commands.h"
#include "fonts.h"
#include "paragraph.h"
#include "pstrings.h"
#include "sharedbuttons.h"
#include "tessutil.h"

#include <QImage>
#include <QPainter>

QString noticeText()
{
    // __DATE__ is the day this source file was compiled, so it stands still until the file is
    // compiled again.
    return pStr(31) + QStringLiteral("%1/%2").arg(QLatin1String(__DATE__)).arg(cDoDllVersion()) +
           QStringLiteral(". ") + pStr(201);
}

StartScreen::StartScreen(SharedButtons& buttons, const ScreenContext& context, QWidget* parent)
    : Screen(buttons, context, parent)
{
    setObjectName(QStringLiteral("startScreen"));
}

void StartScreen::enter()
{
    // The buttons are shared between screens, so captions and places are set again on each entry.
    buttons().place(CmdButton91, 72, 48, 280, 110, 40);
    buttons().place(CmdButton92, 73, 48, 330, 110, 40);
    buttons().place(CmdButton90, 71, 48, 430, 110, 40);
    update();
}

void StartScreen::paintEvent(QPaintEvent*)
{
    // Static, so the picture is loaded at the first paint only.
    static const QImage picture(QStringLiteral(":/KESTRIN/bitmap227.png"));
    QPainter dc(this);
    dc.drawImage(QPoint(0, 0), picture);
    dc.setFont(tessutil::createFont(QStringLiteral("Arial"), 12));
    dc.setPen(Qt::black);
    DoParagraphOut(noticeText(), dc, 440, 210, 560);
}

void StartScreen::command(int id)
{
    switch (id) {
    case CmdButton91:
    case CmdNewTest:
        emit newTestWanted();
        break;
    case CmdButton92:
    case CmdEarlierTests:
        emit earlierTestsWanted();
        break;
    case CmdButton90:
    case CmdCancel:
    case CmdEscape:
        emit endWanted();
        break;
    default:
        break;
    }
}
