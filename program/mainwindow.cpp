#include "mainwindow.h"

#include "appstate.h"
#include "commands.h"
#include "database.h"
#include "databasewait.h"
#include "fonts.h"
#include "installsettings.h"
#include "interruptedrun.h"
#include "kestrin_q.h"
#include "pstrings.h"
#include "runningcopy.h"
#include "screens.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLockFile>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <memory>

namespace {
bool g_messageLoop = false; // the launch's message loop runs
}

MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("mainWindow"));
    setProperty("windowClass", QStringLiteral("APPLIKATION"));
    setWindowTitle(QStringLiteral("KESTRIN"));
    // A caption with system menu and minimize box; no maximize box, no sizing border.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(800, 600);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, backgroundColour());
    setPalette(pal);
    setAutoFillBackground(true);
    // The window takes the keyboard focus when it is activated or when the focused child
    // goes, never from a click on its background: a field keeps the focus.
    setFocusPolicy(Qt::TabFocus);
    const QPixmap icon(QStringLiteral(":/KESTRIN/icon221.png"));
    if (!icon.isNull())
        setWindowIcon(QIcon(icon));
}

void MainWindow::command(int id, int notification)
{
    switch (app().currentScreen) {
    case StartScreen:
        DoStartScreenCommand(id);
        break;
    case RegistrationScreen:
        DoRegistrationCommand(id, notification);
        break;
    case EarlierTestsScreen:
        DoEarlierTestsCommand(id);
        break;
    default:
        break;
    }
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.setFont(app().interfaceFont);
    switch (app().currentScreen) {
    case StartScreen:
        DoPaintStartScreen(dc);
        break;
    case RegistrationScreen:
        if (app().registrationVisible)
            DoPaintRegistrationScreen(dc);
        break;
    case EarlierTestsScreen:
        DoPaintEarlierTestsScreen(dc);
        break;
    default:
        break;
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter acts as the current screen's command 91 while the main window itself has the
    // keyboard focus (a key that a child window did not take does not count).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        QApplication::focusWidget() == this) {
        command(CmdButton91);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    DoDestroyMainWindow();
}

// ---------------------------------------------------------------------------------------
// Launch

static std::unique_ptr<QLockFile>& instanceLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

bool DoTakeInstanceLock()
{
    auto lock = std::make_unique<QLockFile>(
        QDir(DoInstanceFolder()).filePath(QStringLiteral("KESTRIN.lock")));
    // A lock whose process has ended is taken over; a live one is never stale by age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    instanceLock() = std::move(lock); // held until the process ends
    return true;
}

bool DoScreenLargeEnough(int width, int height)
{
    return width >= 800 && height >= 600;
}

bool DoCheckScreen(int width, int height)
{
    if (DoScreenLargeEnough(width, height))
        return true;
    pMessage(nullptr, 90);
    return false;
}

int DoLaunch()
{
    if (!DoTakeInstanceLock()) {
        // Another copy runs: it comes to the front, this one ends without a word.
        DoCallRunningCopy();
        return 0;
    }
    DoListenForLaterCopies();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize();
    if (!DoCheckScreen(size.width(), size.height()))
        return 0;
    // The window class: on X11 the class part of WM_CLASS is the application name.
    QCoreApplication::setApplicationName(QStringLiteral("APPLIKATION"));
    if (!DoCreateMainWindow())
        return 0;
    g_messageLoop = true;
    QApplication::exec();
    g_messageLoop = false;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Start-up and shutdown

static void createSharedButtons(MainWindow* window)
{
    for (int i = 0; i < kButtonCount; ++i) {
        const int id = kFirstButtonId + i;
        auto* button = new QPushButton(window);
        button->setObjectName(QStringLiteral("id%1").arg(id));
        button->setFont(app().interfaceFont);
        button->setGeometry(0, 0, 0, 0);
        button->hide();
        if (id == CmdButton91)
            button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, window,
                         [window, id] { window->command(id); });
        app().buttons[static_cast<size_t>(i)] = button;
    }
}

static void loadAccelerators(MainWindow* window)
{
    for (int i = 0; i < kAcceleratorCount; ++i) {
        const Accelerator& a = kAcceleratorTable[i];
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(a.keys)), window);
        shortcut->setObjectName(QStringLiteral("accelerator%1").arg(a.command));
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        const int cmd = a.command;
        QObject::connect(shortcut, &QShortcut::activated, window,
                         [window, cmd] { window->command(cmd); });
    }
}

static bool startupSequence(MainWindow* window)
{
    ProgramState& a = app();
    // 1. The screen size, read once.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        a.screenWidth = screen->geometry().width();
        a.screenHeight = screen->geometry().height();
    }
    // 2. Start screen, sort state, fonts.
    a.currentScreen = StartScreen;
    a.sortColumn = SortId;
    a.sortDescending = true;
    a.rememberedRow = 0;
    a.registrationVisible = true;
    a.interfaceFont = tessutil::createFont(QStringLiteral("MS Sans Serif"), 16);
    a.listFont = tessutil::createFont(QStringLiteral("Arial"), 16);
    // 3. The current test person.
    DoResetPerson();
    // 4. The five shared buttons, hidden.
    createSharedButtons(window);
    // 5. The database account of the installation.
    InstallSettings settings = readInstallSettings();
    // 6. The start-up directory: the folder of the database files.
    a.startDirectory = QDir::currentPath();
    // 7. The database file and the workgroup file.
    const QString database = databaseFileIn(a.startDirectory);
    const QString workgroup = workgroupFileIn(a.startDirectory);
    // 8. Connect.
    const int connected = DoConnect(database, settings.user, settings.password, workgroup);
    settings.password.fill(u'\0');
    if (!connected) {
        pMessage(window, 89);
        return false;
    }
    // 9. The test leader's login.
    if (DoPwd_Velq(a.env, a.dbc) != 1)
        return false;
    // 10. The start screen.
    DoSetupStartScreen();
    return true;
}

MainWindow* DoCreateMainWindow()
{
    auto* window = new MainWindow;
    app().mainWindow = window;
    const int width = QGuiApplication::primaryScreen()
                          ? QGuiApplication::primaryScreen()->geometry().width()
                          : 800;
    const int height = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->geometry().height()
                           : 600;
    window->move((width - 800) / 2, (height - 600) / 2);
    DoInstallDatabaseWaitNotice();
    if (!startupSequence(window)) {
        DoDestroyMainWindow();
        return nullptr;
    }
    loadAccelerators(window);
    window->show();
    window->activateWindow();
    window->setFocus();
    // A run that the last start left unfinished, continued or discarded.
    DoOfferInterruptedRun();
    return app().mainWindow ? window : nullptr;
}

void DoDestroyMainWindow()
{
    ProgramState& a = app();
    QWidget* window = a.mainWindow;
    if (!window)
        return;
    // Per-screen windows and the registration's keyboard filter go with the window.
    if (a.currentScreen == RegistrationScreen)
        DoLeaveRegistrationScreen();
    DoDestroyChildWindows();
    // Shutdown: the connection, the buttons, the fonts.
    DoDisconnect();
    DoRemoveDatabaseWaitNotice();
    for (auto& button : a.buttons) {
        delete button.data();
        button = nullptr;
    }
    a.interfaceFont = QFont();
    a.listFont = QFont();
    a.mainWindow = nullptr;
    a.currentScreen = StartScreen;
    window->hide();
    window->deleteLater();
    if (g_messageLoop)
        QCoreApplication::exit(0);
}
