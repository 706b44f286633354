#include "resultpage.h"

#include "dbfailure.h"
#include "fonts.h"
#include "persondialog.h"
#include "qstrings.h"
#include "reportframe.h"
#include "reportprint.h"
#include "reportselection.h"
#include "resultviewer.h"
#include "storedrow.h"
#include "testlibscoring.h"
#include "testrunwindow.h"
#include "viewersection.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

enum ResultPageText : int {
    TxtName = 720,
    TxtSex = 721,
    TxtAge = 722,
    TxtRemarks = 726,
    TxtTestDate = 727,
    TxtPersonId = 5211, // "Testperson-ID"
    TxtBack = 840,
    TxtPrint = 878,
    TxtEdit = 5314, // "&Rediger information"
};

const QColor kLightBlue(207, 224, 243);
const QColor kBeige(232, 217, 187);

QFont fieldFont(int weight = 400)
{
    return tessutil::createFont(QStringLiteral("Arial"), 15, weight);
}

// The width of a field as writeField writes it.
int fieldWidth(int label, const QString& value)
{
    return tessutil::textExtent(fieldFont(), qStr(label) + u':') + 5 +
           tessutil::textExtent(fieldFont(700), value);
}

// Writes a label with its colon in the normal font and its value 5 pixels after it in
// bold, from (x, y) at the top of the text; returns the x after the value.
int writeField(QPainter& p, int x, int y, int label, const QString& value)
{
    const QFont normal = fieldFont();
    const QFont bold = fieldFont(700);
    const QString caption = qStr(label) + u':';
    p.setFont(normal);
    p.drawText(QPoint(x, y + tessutil::textMetrics(normal).ascent), caption);
    x += tessutil::textExtent(normal, caption) + 5;
    p.setFont(bold);
    p.drawText(QPoint(x, y + tessutil::textMetrics(bold).ascent), value);
    return x + tessutil::textExtent(bold, value);
}

} // namespace

int workAreaBottom()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a height of 600 is assumed.
    if (!screen)
        return 600;
    const QRect work = screen->availableGeometry();
    return work.y() + work.height();
}

QStringList resultPageWarnings(const TestPersonRecord& person)
{
    QStringList warnings;
    if (!isSexCode(person.SEX))
        warnings << qStr(StrSexCodeOdd).arg(person.SEX);
    if (!isInpatientCode(person.inpatientStatus))
        warnings << qStr(StrInpatientCodeOdd).arg(person.inpatientStatus);
    return warnings;
}

ResultPageLayout resultPageLayout(QSize client)
{
    const int w = client.width(), h = client.height();
    // For a client of 800 x 900 the viewer is 790 x 650 at (5, 140), ending 30 pixels above the
    // white strip. The buttons lie at y = 840, from left to right back at x = 195, edit at 335 and
    // print at 475, with 10 pixels between them. The initialisers follow the struct's order:
    // viewer, print, back, edit.
    return {QRect(5, 140, w - 10, h - 250), QRect(w / 2 + 75, h - 60, 130, 40),
            QRect(w / 2 - 205, h - 60, 130, 40), QRect(w / 2 - 65, h - 60, 130, 40)};
}

ResultPage::ResultPage(TestRunWindow& window) : QObject(&window), m_window(window)
{
    TestRunState& rs = window.run();
    const int bottom = workAreaBottom();

    // The viewer draws the chosen section of this run's result.
    m_viewer = new ResultViewer(
        [this](QPainter& painter, int section, int top) {
            const TestRunState& s = m_window.run();
            return drawViewerSection(painter, section, top, s.person, m_scores, s.answers,
                                     &s.responseClock.times());
        },
        &window);
    m_viewer->show(); // also when the page follows another mode of the open window

    QPushButton* back = window.backButton();
    QPushButton* printButton = window.continueButton();
    QPushButton* edit = window.editButton();
    back->setText(qStr(TxtBack));
    printButton->setText(qStr(TxtPrint));
    edit->setText(qStr(TxtEdit));
    edit->setFont(controlFont());

    // The window: centred across the screen, from the top down to the working area's
    // bottom.
    window.setFixedSize(800, bottom);
    window.move(rs.screenWidth / 2 - 400, 0);

    for (QPushButton* b : {printButton, edit, back})
        b->show();
    QComboBox* list = window.sectionList();
    list->setGeometry(21, 100, 300, list->sizeHint().height());
    list->setMaxVisibleItems(
        kSectionCount); // the drop-down opens within the 250 pixels given to it
    list->clear();
    for (int k = 1; k <= kSectionCount; ++k)
        list->addItem(qStr(sectionNameString(k)));
    list->setCurrentIndex(0);
    list->show();
    connect(list, &QComboBox::activated, this, &ResultPage::chooseSection);

    // Scored once, for as long as the page is shown.
    DoScoreTest(m_scores, rs.answers, rs.person.SEX, rs.person.inpatientStatus,
                testLibraryScoringContext(rs));

    m_viewer->showSection(1);
    printButton->setFocus(Qt::OtherFocusReason);
    // The viewer and the buttons are placed as every later resize places them.
    layout(window.size());
}

void ResultPage::layout(QSize client)
{
    const ResultPageLayout l = resultPageLayout(client);
    m_viewer->setGeometry(l.viewer);
    m_window.continueButton()->setGeometry(l.print);
    m_window.backButton()->setGeometry(l.back);
    m_window.editButton()->setGeometry(l.edit);
    // The bands are measured from the bottom edge, so a new height needs the whole background
    // drawn again.
    m_window.update();
}

void ResultPage::chooseSection(int index)
{
    // List indexes start at 0, sections at 1.
    m_viewer->showSection(index + 1);
}

void ResultPage::command(int id)
{
    switch (id) {
    case 1:
    case 1022:
        print();
        break;
    case 1013:
        editPerson(m_window.run(), &m_window);
        // Repaints the header whatever the outcome of the editing.
        m_window.update();
        break;
    default:
        break;
    }
}

void ResultPage::print()
{
    ReportSelectionDialog dialog(
        [this](const QByteArray& selection) {
            const TestRunState& rs = m_window.run();
            DoPrintReport(
                &m_window, selection, rs.person, m_scores, rs.answers,
                [&](const PrintTarget& target) { return recordPrint(selection, target); },
                &rs.responseClock.times());
        },
        controlFont(), &m_window);
    dialog.exec();
}

bool ResultPage::recordPrint(const QByteArray& selection, const PrintTarget& target)
{
    const TestRunState& rs = m_window.run();
    // A run that could not be stored is in no database to record it in.
    if (rs.unstored)
        return true;
    const DbResult recorded = appendAuditRow(rs, db::AuditAction::ReportPrinted, rs.person.ID,
                                             reportPrintDetail(selection, target));
    if (!recorded.hasMessage)
        return true;
    showAuditRefusal(&m_window, qStr(StrPrintNotRecorded), recorded);
    return false;
}

void ResultPage::paint(QPainter& painter, QSize client) const
{
    drawResultPageBackground(painter, client.height(), m_window.run().person);
}

void drawResultPageBackground(QPainter& p, int h, const TestPersonRecord& person)
{
    p.fillRect(0, 0, 800, h - 80, kLightBlue);
    p.fillRect(0, h - 80, 800, 5, Qt::white);
    p.fillRect(0, h - 75, 800, 500, kBeige);
    paintTitleStrip(p);

    p.save();
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    const int th = tessutil::textMetrics(tessutil::createFont(QStringLiteral("Arial"), 15)).height;
    const int nameEnd = writeField(p, 22, 30, TxtName, person.NAME);
    const int y2 = 30 + th + 3;
    int x = writeField(p, 22, y2, TxtSex, sexText(person.SEX)) + 20;
    x = writeField(p, x, y2, TxtAge, QString::number(person.AGE)) + 20;
    const int dateEnd = writeField(p, x, y2, TxtTestDate,
                                   reportDate(person.testDay, person.testMonth, person.testYear));
    writeField(p, 22, 30 + 2 * th + 6, TxtRemarks, person.OTHER);
    // The stored person's ID, which the register's tools take: beside the name, or, where a
    // long name leaves no room on its line, at the right end of the line below.
    if (person.ID > 0) {
        const QString id = QString::number(person.ID);
        const int width = fieldWidth(TxtPersonId, id), right = 800 - 22;
        if (nameEnd + 20 + width <= right)
            writeField(p, nameEnd + 20, 30, TxtPersonId, id);
        else
            writeField(p, std::max(dateEnd + 20, right - width), y2, TxtPersonId, id);
    }
    // Stored codes outside their ranges, in red beside the section list.
    const QFont warningFont = tessutil::createFont(QStringLiteral("Arial"), 13, 700);
    const int wh = tessutil::textMetrics(warningFont).height;
    p.setFont(warningFont);
    p.setPen(QColor(176, 0, 0));
    int y = 100;
    for (const QString& warning : resultPageWarnings(person)) {
        p.drawText(QPoint(340, y + tessutil::textMetrics(warningFont).ascent), warning);
        y += wh + 2;
    }
    p.restore();
}
