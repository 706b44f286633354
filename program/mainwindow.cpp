#include "mainwindow.h"

#include "appstate.h"
#include "commands.h"
#include "databasewait.h"
#include "dberrorbox.h"
#include "earliertestsscreen.h"
#include "fonts.h"
#include "installsettings.h"
#include "interruptedrun.h"
#include "kestrin_q.h"
#include "programaudit.h"
#include "pstrings.h"
#include "registrationscreen.h"
#include "runningcopy.h"
#include "sharedbuttons.h"
#include "startscreen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLockFile>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>

#include <memory>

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
    // The screens, one page at a time, under the shared buttons.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("screens"));
    m_stack->setGeometry(rect());
}

void MainWindow::createScreens()
{
    const ProgramState& a = app();
    ScreenContext context;
    context.connection = &a.connection;
    context.person = &app().currentPerson;
    context.interfaceFont = a.interfaceFont;
    context.listFont = a.listFont;
    context.screenSize = QSize(a.screenWidth, a.screenHeight);
    context.startDirectory = a.startDirectory;
    context.testRunEntry = &a.testRunEntry;
    auto* start = new StartScreen(*m_buttons, context, m_stack);
    connect(start, &StartScreen::newTestWanted, this, &MainWindow::beginNewTest);
    connect(start, &StartScreen::earlierTestsWanted, this, &MainWindow::openEarlierTests);
    connect(start, &StartScreen::endWanted, this, [] { destroyMainWindow(); });
    m_screens = {start, new RegistrationScreen(*m_buttons, context, m_stack),
                 new EarlierTestsScreen(*m_buttons, context, m_stack)};
    for (Screen* s : m_screens) {
        m_stack->addWidget(s);
        connect(s, &Screen::screenWanted, this, &MainWindow::showScreen);
    }
}

Screen* MainWindow::screen(ScreenId id) const
{
    return m_screens[static_cast<size_t>(id)];
}

ScreenId MainWindow::currentScreen() const
{
    for (size_t i = 0; i < m_screens.size(); ++i)
        if (m_screens[i] && m_stack->currentWidget() == m_screens[i])
            return static_cast<ScreenId>(i);
    return ScreenId::Start;
}

RegistrationScreen* MainWindow::registrationScreen() const
{
    return static_cast<RegistrationScreen*>(screen(ScreenId::Registration));
}

EarlierTestsScreen* MainWindow::earlierTestsScreen() const
{
    return static_cast<EarlierTestsScreen*>(screen(ScreenId::EarlierTests));
}

QPushButton* MainWindow::sharedButton(int id) const
{
    return m_buttons ? m_buttons->button(id) : nullptr;
}

void MainWindow::command(int id)
{
    if (Screen* s = qobject_cast<Screen*>(m_stack->currentWidget()))
        s->command(id);
}

void MainWindow::showScreen(ScreenId next)
{
    Screen* to = screen(next);
    if (!to)
        return;
    if (auto* from = qobject_cast<Screen*>(m_stack->currentWidget())) {
        from->leave();
        // The focused control went with the screen: the main window has the focus.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || from->isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
    }
    m_stack->setCurrentWidget(to);
    // The start and earlier-tests screens place the window at the centre again (a run on
    // screen enlarges it); the registration screen comes from the start screen.
    if (next != ScreenId::Registration)
        centreWindow(this, QSize(app().screenWidth, app().screenHeight));
    to->enter();
}

bool MainWindow::readyForDatabaseWork()
{
    const ProgramState& a = app();
    return DoShowDbError(this, restoreConnection(a.connection, a.startDirectory)) &&
           !resumeInterruptedRun();
}

void MainWindow::beginNewTest()
{
    if (!readyForDatabaseWork())
        return;
    m_buttons->hideAll();
    DoResetPerson(app().currentPerson);
    showScreen(ScreenId::Registration);
}

void MainWindow::openEarlierTests()
{
    if (!readyForDatabaseWork())
        return;
    m_buttons->hideAll();
    showScreen(ScreenId::EarlierTests);
}

bool MainWindow::resumeInterruptedRun()
{
    ProgramState& a = app();
    const ResumeOutcome outcome =
        offerInterruptedRun(this, a.connection, a.currentPerson, [this](int runType) {
            m_buttons->hideAll();
            if (runType == 1) // the main window is the backdrop, as for a new test
                coverScreenWith(this, QSize(app().screenWidth, app().screenHeight));
        });
    if (outcome == ResumeOutcome::NoRun)
        return false;
    // A run that could be neither continued nor discarded: the command stops here.
    if (app().mainWindow && outcome != ResumeOutcome::Refused)
        showScreen(outcome == ResumeOutcome::EndedWithResult ? ScreenId::EarlierTests
                                                             : ScreenId::Start);
    return true;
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

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_stack->setGeometry(rect());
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
    MainWindow* window = createMainWindow();
    if (!window)
        return 0;
    // The message loop runs until the main window is gone.
    QObject::connect(window, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    return 0;
}

// ---------------------------------------------------------------------------------------
// Start-up and shutdown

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

bool MainWindow::startUp()
{
    ProgramState& a = app();
    // 1. The screen size, read once.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        a.screenWidth = screen->geometry().width();
        a.screenHeight = screen->geometry().height();
    }
    // 2. Fonts (the start screen and the earlier-tests list's sort state come with the
    // screens, made after the login).
    a.interfaceFont = tessutil::createFont(QStringLiteral("MS Sans Serif"), 16);
    a.listFont = tessutil::createFont(QStringLiteral("Arial"), 16);
    // 3. The current test person.
    DoResetPerson(a.currentPerson);
    // 4. The five shared buttons, hidden.
    m_buttons = new SharedButtons(this, a.interfaceFont);
    connect(m_buttons, &SharedButtons::clicked, this, &MainWindow::command);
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
    if (!DoShowDbError(this, connected)) {
        pMessage(this, 89);
        return false;
    }
    // 8a. A database of an earlier version gets this version's columns and audit trail.
    if (!DoShowDbError(this, upgradeDatabase(a.connection)))
        return false;
    // 9. The test leader's login.
    if (DoPwd_Velq(a.connection.env, a.connection.dbc) != 1)
        return false;
    a.loggedIn = true;
    // 10. The start screen.
    createScreens();
    showScreen(ScreenId::Start);
    return true;
}

void MainWindow::shutDown()
{
    // The current screen's controls and the registration's key filter go with the window.
    if (auto* current = qobject_cast<Screen*>(m_stack->currentWidget()))
        current->leave();
    delete m_buttons;
    m_buttons = nullptr;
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
    if (!window->startUp()) {
        destroyMainWindow();
        return nullptr;
    }
    loadAccelerators(window);
    window->show();
    window->activateWindow();
    window->setFocus();
    // A run that the last start left unfinished, continued or discarded.
    window->resumeInterruptedRun();
    return app().mainWindow ? window : nullptr;
}

void destroyMainWindow()
{
    ProgramState& a = app();
    auto* window = static_cast<MainWindow*>(a.mainWindow);
    if (!window)
        return;
    // The end of the leader's session is recorded; the program ends even when it cannot be.
    if (a.loggedIn)
        DoShowDbError(window, recordAction(a.connection, db::AuditAction::Logout, 0,
                                           QStringLiteral("programmet afsluttet"), pStr(5175)));
    a.loggedIn = false;
    window->shutDown();
    // Shutdown: the connection, the fonts.
    disconnectDatabase(a.connection);
    removeDatabaseWaitNotice();
    a.interfaceFont = QFont();
    a.listFont = QFont();
    a.mainWindow = nullptr;
    window->hide();
    window->deleteLater();
}
