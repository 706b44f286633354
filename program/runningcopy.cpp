#include "runningcopy.h"

#include "appstate.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <memory>

#ifdef KESTRIN_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// What a later start sends, and what the running copy answers once it is in front.
constexpr char kRequest[] = "KESTRIN front\n";
constexpr char kAnswer[] = "KESTRIN ok\n";

QString socketPath()
{
    return QDir(instanceFolder()).filePath(QStringLiteral("KESTRIN.socket"));
}

std::unique_ptr<QLocalServer>& server()
{
    static std::unique_ptr<QLocalServer> s;
    return s;
}

// Gives the window the keyboard. On X the server keeps the keyboard where the user last put
// it unless a request is newer; the program's own last event is older than the start that
// asked for it, so the request is made as of the server's current time.
void giveKeyboard(QWidget* window)
{
    window->activateWindow();
#ifdef KESTRIN_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection() && window->isVisible() && !window->isMinimized()) {
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT,
                            xcb_window_t(window->winId()), XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
    }
#endif
}

void showInFront(QWidget* window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
}

// Answers one connection: a complete request brings the program to the front.
void serve(QLocalSocket* socket)
{
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        if (!socket->canReadLine())
            return;
        const QByteArray line = socket->readLine(64);
        if (line == kRequest) {
            bringProgramToFront();
            socket->write(kAnswer);
            socket->flush();
        }
        socket->disconnectFromServer();
    });
}

} // namespace

QString instanceFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

bool listenForLaterCopies()
{
    stopListening();
    auto s = std::make_unique<QLocalServer>();
    // Only the user's own processes may connect.
    s->setSocketOptions(QLocalServer::UserAccessOption);
    // The caller holds the lock: a socket left behind by a copy that ended without cleaning
    // up is nobody's.
    QLocalServer::removeServer(socketPath());
    if (!s->listen(socketPath()))
        return false;
    QLocalServer* listening = s.get();
    QObject::connect(listening, &QLocalServer::newConnection, listening, [listening] {
        while (QLocalSocket* socket = listening->nextPendingConnection())
            serve(socket);
    });
    server() = std::move(s);
    return true;
}

void stopListening()
{
    server().reset();
}

bool callRunningCopy(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.readLine(64) == kAnswer;
}

void bringProgramToFront()
{
    QWidget* main = app().mainWindow;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* front = modal ? modal : main;
    if (!front)
        return;
    // The windows from the main window up to the front one, each raised over the one it
    // belongs to.
    QList<QWidget*> chain;
    for (QWidget* w = front; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        chain.prepend(w);
    if (main && main->isVisible() && !chain.contains(main))
        chain.prepend(main);
    for (QWidget* w : chain)
        if (w->isVisible())
            showInFront(w);
    giveKeyboard(front);
}
