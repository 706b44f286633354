#include "testrunwindow.h"

#include "dbfailure.h"
#include "fonts.h"
#include "logindialog.h"
#include "paperformpage.h"
#include "qstrings.h"
#include "recovery.h"
#include "respondentpages.h"
#include "resultpage.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

QFont controlFont()
{
    return tessutil::createFont(QStringLiteral("MS Sans Serif"), 16);
}

void paintTitleStrip(QPainter& painter)
{
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(QColor(216, 216, 232));
    painter.drawRect(0, 0, 799, 19);
    const QFont font = tessutil::createFont(QStringLiteral("Arial"), 16, 700);
    painter.setFont(font);
    painter.drawText(QPoint(2, 1 + QFontMetrics(font).ascent()), QStringLiteral("KESTRIN"));
    painter.restore();
}

namespace {

// The world as the pages' transitions see it from the window.
class WindowServices : public RunServices {
  public:
    WindowServices(QWidget* window, TestRunState& run) : m_window(window), m_run(run) {}
    bool login() override { return openLogin(m_run) == 1; }
    int message(int stringId, int style) override { return qMessage(m_window, stringId, style); }
    int messageWith(int stringId, const QStringList& args, int style) override
    {
        QString text = qStr(stringId);
        for (const QString& arg : args)
            text = text.arg(arg);
        return qMessage(m_window, text, style);
    }
    bool storeRun() override
    {
        return showDbFailure(runMessageOwner(m_run), storeCompletedRun(m_run)) == 1;
    }
    bool recordResultOpened() override { return recordResultShown(m_window, m_run); }

  private:
    QWidget* m_window;
    TestRunState& m_run;
};

// The boxes that the page's clicks and answer keys are tested against: the example's on
// the example page, the current item's on the item page.
AnswerBoxes pageBoxes(const TestRunState& rs)
{
    if (rs.windowMode == ModeInstructions && rs.page == 2)
        return {rs.trueBoxes[1], rs.falseBoxes[1]};
    if (rs.windowMode == ModeItems)
        return {rs.trueBoxes[rs.currentItem], rs.falseBoxes[rs.currentItem]};
    return {};
}

// The item's answer in the run's answer string.
char answerOf(const TestRunState& rs, int item)
{
    return item >= 0 && item < rs.answers.size() ? rs.answers[item] : kAnswerNone;
}

} // namespace

static QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(controlFont());
    button->hide();
    return button;
}

TestRunWindow::TestRunWindow(TestRunState& run, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_run(run)
{
    setObjectName(QStringLiteral("testRunWindow"));
    setWindowTitle(QStringLiteral("KESTRIN"));
    setFixedSize(800, 600);
    setFont(controlFont());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_screen = QImage(800, 600, QImage::Format_RGB32);
    m_screen.fill(QColor(232, 217, 187));
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &TestRunWindow::endPause);
    m_steady.start();
    run.responseClock.restart();
    m_continue = makeButton(this, "id1022", QStringLiteral("&Fortsæt >>"));
    m_continue->setDefault(true);
    m_back = makeButton(this, "id1021", QStringLiteral("<< &Tilbage"));
    m_edit = makeButton(this, "id1013", QStringLiteral("&Rediger information"));
    m_sections = new QComboBox(this);
    m_sections->setObjectName(QStringLiteral("id1036"));
    m_sections->setFont(controlFont());
    m_sections->hide();
    connect(m_continue, &QPushButton::clicked, this, [this] { command(1022); });
    connect(m_back, &QPushButton::clicked, this, [this] { command(1021); });
    connect(m_edit, &QPushButton::clicked, this, [this] { command(1013); });

    move((run.screenWidth - 800) / 2, (run.screenHeight - 600) / 2);
    if (run.windowMode == ModeInstructions)
        carryOut(enterInstructions(run));
    else if (run.windowMode == ModeItems) // a run continued where it stopped
        carryOut(enterItems(run));
    else if (run.windowMode == ModePaperForm)
        enterPaperFormPage();
    else if (run.windowMode == ModeResult)
        enterResultPage();
}

void TestRunWindow::hideButtons()
{
    m_continue->hide();
    m_back->hide();
    m_edit->hide();
}

void TestRunWindow::enterMode()
{
    TestRunState& rs = m_run;
    hideButtons();
    switch (rs.windowMode) {
    case ModeInstructions:
        if (rs.backShown) {
            m_back->setGeometry(290, 537, 100, 40);
            m_back->show();
        }
        m_continue->setGeometry(410, 537, 100, 40);
        m_continue->show();
        m_continue->setFocus();
        break;
    case ModeItems:
        setFocus();
        break;
    case ModeFinish:
        m_continue->setGeometry(350, 537, 100, 40);
        m_continue->show();
        m_continue->setFocus();
        break;
    case ModeResult:
        enterResultPage();
        return;
    default:
        break;
    }
    requestRedraw();
}

void TestRunWindow::enterPaperFormPage()
{
    const TestRunState& rs = m_run;
    hideButtons();
    // On a screen lower than 800 pixels the window reaches beyond it.
    setFixedSize(800, 800);
    move(rs.screenWidth / 2 - 400, rs.screenHeight / 2 - 400);
    m_screen = QImage(800, 800, QImage::Format_RGB32);
    m_screen.fill(QColor(232, 217, 187));
    m_continue->setGeometry(17, 682, 100, 40);
    m_continue->show();
    m_back->setGeometry(17, 732, 100, 40);
    m_back->show();
    m_paperLayout = currentPaperFormLayout();
    m_continue->setFocus();
    requestRedraw();
}

void TestRunWindow::enterResultPage()
{
    hideButtons();
    m_run.windowMode = ModeResult;
    // Entered once per run: the page scores the answers as it is set up.
    if (!m_result)
        m_result = new ResultPage(*this);
}

bool TestRunWindow::showsScreenImage() const
{
    const int mode = m_run.windowMode;
    return mode == ModeInstructions || mode == ModeItems || mode == ModeFinish ||
           mode == ModePaperForm;
}

bool TestRunWindow::isSettled() const
{
    return !m_pause.isActive() && m_waiting.empty() && !m_redrawDue;
}

void TestRunWindow::handle(const Input& input)
{
    TestRunState& rs = m_run;
    WindowServices services(this, m_run);
    if (rs.windowMode == ModePaperForm) {
        carryOut(input.command ? paperFormCommand(rs, input.command, m_paperLayout, services)
                               : paperFormClick(rs, input.click, m_paperLayout));
    } else {
        const AnswerBoxes boxes = pageBoxes(rs);
        const bool onItem = rs.windowMode == ModeItems;
        const int item = rs.currentItem;
        const char before = answerOf(rs, item);
        const PageEffects e = input.command
                                  ? questionnaireCommand(rs, input.command, boxes, services)
                                  : questionnaireClick(rs, input.click, boxes);
        // The answer's time, before its effects may complete and store the run.
        if (onItem && e.answerRow) {
            const char after = answerOf(rs, item);
            rs.responseClock.answered(item, now(), before != kAnswerNone && before != after,
                                      before == after);
        }
        carryOut(e);
    }
    // Every answer reaches the recovery file before the next input is handled.
    keepRunRecovery(rs);
}

// Input that arrives while a pause runs, or while earlier input still waits, is handled
// after the pause, in the order it came.
static bool mustWait(const QTimer& pause, const auto& waiting)
{
    return pause.isActive() || !waiting.empty();
}

void TestRunWindow::carryOut(const PageEffects& e)
{
    TestRunState& rs = m_run;
    QGuiApplication::instance()->setProperty("screenSaverRunning", rs.taskSwitchLock);
    if (e.endRun >= 0) {
        m_pause.stop();
        m_waiting.clear();
        done(e.endRun);
        return;
    }
    if (e.enteredMode)
        enterMode();
    if (e.placeParent && rs.parentWindow)
        rs.parentWindow->setGeometry(rs.screenWidth / 2 - 400, rs.screenHeight / 2 - 300, 800, 600);
    if (e.answerRow)
        showDrawn(drawAnswerRow(m_screen, rs));
    if (e.pressedButton)
        showDrawn(drawSideButton(m_screen, e.pressedButton));
    auto followUp = [this, redraw = e.redraw, command = e.command] {
        if (redraw)
            requestRedraw();
        if (command) {
            emit commandIssued(command);
            handle({command, {}});
        }
    };
    if (e.pauseMs > 0) {
        // The pause lets the window paint; nothing else is handled until it is over.
        m_afterPause = followUp;
        rs.responseClock.paused(now());
        m_pause.start(static_cast<int>(e.pauseMs * m_pauseScale));
    } else {
        followUp();
    }
}

void TestRunWindow::carryOut(const PaperEffects& e)
{
    TestRunState& rs = m_run;
    if (e.endRun >= 0) {
        m_waiting.clear();
        done(e.endRun);
        return;
    }
    if (e.toResult) {
        enterResultPage();
        return;
    }
    if (e.circlesOf)
        showDrawn(drawPaperCircles(m_screen, rs, m_paperLayout, e.circlesOf));
    if (e.cursorFrom) {
        showDrawn(drawPaperCursor(m_screen, m_paperLayout, e.cursorFrom, false));
        showDrawn(drawPaperCursor(m_screen, m_paperLayout, e.cursorTo, true));
    }
    if (e.redraw)
        requestRedraw();
}

qint64 TestRunWindow::now() const
{
    return m_now ? m_now() : m_steady.elapsed();
}

void TestRunWindow::endPause()
{
    m_run.responseClock.resumed(now());
    const std::function<void()> then = std::move(m_afterPause);
    m_afterPause = nullptr;
    if (then)
        then();
    while (!m_pause.isActive() && !m_waiting.empty() && isVisible()) {
        const Input next = m_waiting.front();
        m_waiting.pop_front();
        handle(next);
    }
    if (!m_pause.isActive() && m_redrawDue)
        QMetaObject::invokeMethod(this, &TestRunWindow::redrawNow, Qt::QueuedConnection);
}

void TestRunWindow::showDrawn(const QRect& area)
{
    update(area);
}

void TestRunWindow::requestRedraw()
{
    // The page is redrawn once the input that came before has been handled.
    m_redrawDue = true;
    if (!m_pause.isActive())
        QMetaObject::invokeMethod(this, &TestRunWindow::redrawNow, Qt::QueuedConnection);
}

void TestRunWindow::redrawNow()
{
    if (!m_redrawDue || m_pause.isActive() || !m_waiting.empty())
        return;
    m_redrawDue = false;
    TestRunState& rs = m_run;
    if (rs.windowMode == ModePaperForm)
        drawPaperFormPage(m_screen, rs, m_paperLayout);
    else if (showsScreenImage())
        drawRespondentPage(m_screen, rs);
    if (rs.windowMode == ModeItems)
        rs.responseClock.shown(rs.currentItem, now());
    update();
    emit redrawn();
}

void TestRunWindow::command(int id)
{
    emit commandIssued(id);
    // Each mode's page handles the commands it lists and ignores the rest. The respondent's
    // pages and the paper form are transitions of the run's model (questionnaire.h,
    // paperform.h); the result page is left with the result shown.
    TestRunState& rs = m_run;
    const bool leave = id == 2 || id == 1021;
    switch (rs.windowMode) {
    case ModeInstructions:
    case ModeItems:
    case ModeFinish:
    case ModePaperForm:
        if (mustWait(m_pause, m_waiting))
            m_waiting.push_back({id, {}});
        else
            handle({id, {}});
        break;
    case ModeResult:
        if (leave)
            done(1);
        else if (m_result)
            m_result->command(id);
        break;
    default:
        break;
    }
}

void TestRunWindow::composePage(QImage& page)
{
    QPainter painter(&page);
    if (m_result) {
        m_result->paint(painter, page.size());
        return;
    }
    painter.fillRect(page.rect(), QColor(232, 217, 187));
    paintTitleStrip(painter);
}

void TestRunWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_result)
        m_result->layout(size());
}

void TestRunWindow::paintEvent(QPaintEvent* event)
{
    if (showsScreenImage()) {
        QPainter(this).drawImage(event->rect(), m_screen, event->rect());
        return;
    }
    // The page is composed off screen and put on the window in one step.
    QImage page(size(), QImage::Format_RGB32);
    composePage(page);
    QPainter(this).drawImage(0, 0, page);
}

void TestRunWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc is the dialog's cancel command (id 2); whether it leaves is the page's decision.
    if (event->key() == Qt::Key_Escape) {
        command(2);
        return;
    }
    // Enter is the dialog's OK (id 1) where no default button is shown to take it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_run.windowMode == ModeItems) {
        command(1);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TestRunWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !showsScreenImage())
        return;
    const Input click{0, event->position().toPoint()};
    if (mustWait(m_pause, m_waiting))
        m_waiting.push_back(click);
    else
        handle(click);
}

void TestRunWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The window knows no double clicks: the second press is a press like the first.
    mousePressEvent(event);
}

void TestRunWindow::reject()
{
    // Closing the window is Esc: the page decides whether the run may end.
    command(2);
}
