#include "testrunwindow.h"

#include "fonts.h"
#include "kestrin_q.h"
#include "runstate.h"

#include <QComboBox>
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

static QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(controlFont());
    button->hide();
    return button;
}

TestRunWindow::TestRunWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("testRunWindow"));
    setWindowTitle(QStringLiteral("KESTRIN"));
    setFixedSize(800, 600);
    setFont(controlFont());
    setAttribute(Qt::WA_OpaquePaintEvent);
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

    const TestRunState& rs = runState();
    move((rs.screenWidth - 800) / 2, (rs.screenHeight - 600) / 2);
    if (rs.windowMode == ModeInstructions)
        enterInstructions();
}

void TestRunWindow::hideButtons()
{
    m_continue->hide();
    m_back->hide();
    m_edit->hide();
}

void TestRunWindow::enterInstructions()
{
    TestRunState& rs = runState();
    hideButtons();
    if (rs.currentItem == 1) {
        m_back->setGeometry(290, 537, 100, 40);
        m_back->show();
    }
    m_continue->setGeometry(410, 537, 100, 40);
    m_continue->show();
    rs.windowMode = ModeInstructions;
    rs.page = rs.page == 4 ? 2 : 1;
    m_continue->setFocus();
    update();
}

void TestRunWindow::command(int id)
{
    emit commandIssued(id);
    // Each mode's page handles the commands it lists and ignores the rest. Leaving the run
    // (Esc or "<< Tilbage") is the same on every page that offers it: from the instructions
    // only after the test leader's login, from the paper form with nothing stored, from the
    // result page with the result shown.
    TestRunState& rs = runState();
    const bool leave = id == 2 || id == 1021;
    switch (rs.windowMode) {
    case ModeInstructions:
        if (leave && rs.page == 1 && DoPwd_Velq(rs.env, rs.dbc) == 1)
            done(0);
        break;
    case ModePaperForm:
        if (leave)
            done(0);
        break;
    case ModeResult:
        if (leave)
            done(1);
        break;
    default:
        break;
    }
}

void TestRunWindow::composePage(QImage& page)
{
    QPainter painter(&page);
    painter.fillRect(page.rect(), QColor(232, 217, 187));
    paintTitleStrip(painter);
}

void TestRunWindow::paintEvent(QPaintEvent*)
{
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
    QDialog::keyPressEvent(event);
}
