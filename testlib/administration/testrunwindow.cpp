#include "testrunwindow.h"

#include "fonts.h"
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
    m_continue = makeButton(this, "button1022", QStringLiteral("&Fortsæt >>"));
    m_continue->setDefault(true);
    m_back = makeButton(this, "button1021", QStringLiteral("<< &Tilbage"));
    m_edit = makeButton(this, "button1013", QStringLiteral("&Rediger information"));
    m_sections = new QComboBox(this);
    m_sections->setObjectName(QStringLiteral("list1036"));
    m_sections->setFont(controlFont());
    m_sections->hide();
    connect(m_continue, &QPushButton::clicked, this, [this] { command(1022); });
    connect(m_back, &QPushButton::clicked, this, [this] { command(1021); });
    connect(m_edit, &QPushButton::clicked, this, [this] { command(1013); });
}

void TestRunWindow::command(int id)
{
    emit commandIssued(id);
    // The pages of each window mode handle their own commands; a page that has no use for
    // a command ignores it.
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
