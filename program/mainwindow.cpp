#include "mainwindow.h"

#include "appstate.h"
#include "commands.h"
#include "databasewait.h"
#include "dberrorbox.h"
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
        startScreenCommand(id);
        break;
    case RegistrationScreen:
        registrationCommand(id, notification);
        break;
    case EarlierTestsScreen:
        earlierTestsCommand(id);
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
        paintStartScreen(dc);
        break;
    case RegistrationScreen:
        if (app().registrationVisible)
            paintRegistrationScreen(dc);
        break;
    case EarlierTestsScreen:
        paintEarlierTestsScreen(dc);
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
    destroyMainWindow();
}

// ---------------------------------------------------------------------------------------
// Launch

static std::unique_ptr<QLockFile>& instanceLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

bool takeInstanceLock()
{
    auto lock = std::make_unique<QLockFile>(
        QDir(instanceFolder()).filePath(QStringLiteral("KESTRIN.lock")));
    // A lock whose process has ended is taken over; a live one is never stale by age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    instanceLock() = std::move(lock); // held until the process ends
    return true;
}

bool screenLargeEnough(int width, int height)
{
    return width >= 800 && height >= 600;
}

bool checkScreen(int width, int height)
{
    if (screenLargeEnough(width, height))
        return true;
    pMessage(nullptr, 90);
    return false;
}

int launch()
{
    if (!takeInstanceLock()) {
        // Another copy runs: it comes to the front, this one ends without a word.
        callRunningCopy();
        return 0;
    }
    listenForLaterCopies();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize();
    if (!checkScreen(size.width(), size.height()))
        return 0;
    // The window class: on X11 the class part of WM_CLASS is the application name.
    QCoreApplication::setApplicationName(QStringLiteral("APPLIKATION"));
    if (!createMainWindow())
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
    const DbResult connected =
        DoConnect(a.connection, database, settings.user, settings.password, workgroup);
    settings.password.fill(u'\0');
    if (!DoShowDbError(window, connected)) {
        pMessage(window, 89);
        return false;
    }
    // 9. The test leader's login.
    if (DoPwd_Velq(a.connection.env, a.connection.dbc) != 1)
        return false;
    // 10. The start screen.
    setupStartScreen();
    return true;
}

MainWindow* createMainWindow()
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
    installDatabaseWaitNotice();
    if (!startupSequence(window)) {
        destroyMainWindow();
        return nullptr;
    }
    loadAccelerators(window);
    window->show();
    window->activateWindow();
    window->setFocus();
    // A run that the last start left unfinished, continued or discarded.
    offerInterruptedRun();
    return app().mainWindow ? window : nullptr;
}

void destroyMainWindow()
{
    ProgramState& a = app();
    QWidget* window = a.mainWindow;
    if (!window)
        return;
    // Per-screen windows and the registration's keyboard filter go with the window.
    if (a.currentScreen == RegistrationScreen)
        leaveRegistrationScreen();
    destroyChildWindows();
    // Shutdown: the connection, the buttons, the fonts.
    disconnectDatabase(a.connection);
    removeDatabaseWaitNotice();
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
