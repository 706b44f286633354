/*
 * Asks in a modal dialog how the test is taken and reports whether the user confirmed. The two
 * radio buttons feed one number, m_choice, which stays 0 until one is picked, and OK does not
 * close the dialog before that. Each way out ends in done() with 1 or 0, and scoringFormDialog
 * turns that into its return value.
 */
#include "scoringform.h"

#include "pstrings.h"

#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

class ScoringFormDialog : public QDialog {
  public:
    ScoringFormDialog(QWidget* owner, const QFont& font) : QDialog(owner)
    {
        setObjectName(QStringLiteral("scoringFormDialog"));
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

        auto* group = new QGroupBox(pStr(5003), this);
        group->setObjectName(QStringLiteral("id1001"));
        m_ok = new QPushButton(pStr(5006), this);
        m_ok->setObjectName(QStringLiteral("id1"));
        m_ok->setDefault(true);
        auto* cancel = new QPushButton(pStr(70), this);
        cancel->setObjectName(QStringLiteral("id2"));
        m_onScreen = new QRadioButton(pStr(5004), this);
        m_onScreen->setObjectName(QStringLiteral("id1004"));
        m_paper = new QRadioButton(pStr(5005), this);
        m_paper->setObjectName(QStringLiteral("id1005"));
        for (QWidget* w : {static_cast<QWidget*>(group), static_cast<QWidget*>(m_ok),
                           static_cast<QWidget*>(cancel), static_cast<QWidget*>(m_onScreen),
                           static_cast<QWidget*>(m_paper)})
            w->setFont(font);

        // Used for the placing when there is no primary screen.
        QSize desktop(800, 600);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            desktop = screen->geometry().size();
        setFixedSize(400, 200);
        // On an 800 x 600 screen this gives 200, 150, leaving 150 pixels above the 200 high dialog
        // and 250 below.
        move((desktop.width() - 400) / 2, (desktop.height() - 300) / 2);
        group->setGeometry(20, 10, 360, 90);
        m_ok->setGeometry(20, 120, 100, 40);
        cancel->setGeometry(140, 120, 100, 40);
        m_onScreen->setGeometry(40, 40, 300, 20);
        m_paper->setGeometry(40, 65, 300, 20);
        // The radio buttons are children of the dialog, not of the group box, so they use dialog
        // coordinates and must lie above the box covering the same area.
        m_onScreen->raise();
        m_paper->raise();
        setWindowTitle(pStr(62).replace(QStringLiteral("%s"), QStringLiteral("KESTRIN")));
        setFocusPolicy(Qt::StrongFocus);

        connect(m_onScreen, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                choose(1);
        });
        connect(m_paper, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                choose(2);
        });
        connect(m_ok, &QPushButton::clicked, this, [this] {
            if (m_choice == 0) {
                pMessage(this, 63);
                return;
            }
            done(1);
        });
        connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    }

    int choice() const { return m_choice; }

  protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // The dialog itself takes the focus, so no button starts with it.
        setFocus(Qt::OtherFocusReason);
    }
    void reject() override { done(0); }

  private:
    void choose(int c)
    {
        // Setting a button to the state it already has emits nothing, and the handlers ignore
        // switching off, so this does not call itself again.
        m_choice = c;
        m_onScreen->setChecked(c == 1);
        m_paper->setChecked(c == 2);
    }

    QPushButton* m_ok = nullptr;
    QRadioButton* m_onScreen = nullptr;
    QRadioButton* m_paper = nullptr;
    int m_choice = 0;
};

} // namespace

int scoringFormDialog(QWidget* owner, const QFont& font, int& choice)
{
    ScoringFormDialog dialog(owner, font);
    const int result = dialog.exec();
    // Copied on cancelling too: picking paper and then cancelling gives choice 2 with return value
    // 0, so callers must test the return value first.
    choice = dialog.choice();
    return result == 1 ? 1 : 0;
}
