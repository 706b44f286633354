/*
 * Converts between section ticks and the selection string, keeps the string in the user's
 * settings, and runs the dialog that edits it. The constructor builds the controls and ticks the
 * boxes from the stored string. The buttons go through command(), and OK ends in ok(), which reads
 * the boxes, stores the string and hands it to the print callback. Section k is character k of the
 * string but element k - 1 of the ticks and boxes.
 */
#include "reportselection.h"

#include "fonts.h"
#include "qstrings.h"
#include "settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace {

enum SelectionText : int {
    TxtGroup = 5320,       // "Marker rapporter, som skal udskrives"
    TxtMarkAll = 5321,     // "&Marker alle"
    TxtClearAll = 5322,    // "&Fjern alle markeringer"
    TxtCaption = 5323,     // "%1  Rapporter"
    TxtOpenFailed = 5324,  // "Fel vid open (error R1343). ..."
    TxtWriteFailed = 5325, // "Fel vid write (error R1344). ..."
    TxtOk = 5106,          // "&OK"
    TxtCancel = 5107,      // "&Afbryd"
};

const QString kValueName = QStringLiteral("SelectedReports");

QString controlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

} // namespace

int sectionNameString(int section)
{
    const ReportSection* entry = reportSection(section);
    // A section that reportSection does not find gives 0 as its string number.
    return entry ? entry->titleId : 0;
}

SectionTicks ticksFromSelection(const QByteArray& stored)
{
    SectionTicks ticks{};
    // Character 0 is not looked at, and a short text leaves the remaining ticks false: "01001" has
    // size 5, so k stops at 4 and sections 1 and 4 are ticked.
    for (int k = 1; k <= kSectionCount && k < stored.size(); ++k)
        ticks[k - 1] = stored[k] == '1';
    return ticks;
}

QByteArray selectionFromTicks(const SectionTicks& ticks)
{
    // Filling with '0' first settles character 0 and those after the last section. Ticks for 1, 4
    // and 9 give "01001000010000000000".
    QByteArray selection(kSelectionLength, '0');
    for (int k = 1; k <= kSectionCount; ++k)
        if (ticks[k - 1])
            selection[k] = '1';
    return selection;
}

QByteArray readSelectedReports()
{
    auto key = tessutil::openRegistryKey(kUserKeyPath, false);
    if (!key->contains(kValueName))
        return {};
    const QByteArray value = key->value(kValueName).toString().toUtf8();
    // The length counts UTF-8 bytes. An overlong value is dropped whole, not cut, and the dialog
    // then opens with no box ticked.
    return value.size() > kSelectionLength ? QByteArray() : value;
}

bool writeSelectedReports(const QByteArray& selection, QWidget* owner)
{
    // Cut to the length that readSelectedReports still accepts.
    const int written = tessutil::writeUserValue(
        kUserKeyPath, kValueName, QString::fromLatin1(selection.left(kSelectionLength)));
    if (written == tessutil::KeyNotWritable)
        qMessage(owner, TxtOpenFailed);
    else if (written == tessutil::ValueNotWritten)
        qMessage(owner, TxtWriteFailed);
    return written == tessutil::ValueWritten;
}

ReportSelectionDialog::ReportSelectionDialog(std::function<void(const QByteArray&)> print,
                                             const QFont& font, QWidget* owner)
    : QDialog(owner), m_print(std::move(print)), m_selection(kSelectionLength, '0')
{
    setObjectName(QStringLiteral("reportSelectionDialog"));
    setFont(font);
    auto place = [&](QWidget* w, int id, QRect geometry) {
        w->setObjectName(controlName(id));
        w->setFont(font);
        w->setGeometry(geometry);
        return w;
    };

    // Centred on the desktop, not top-most. The boxes of sections 1 to 9 keep their places;
    // the box of section 10 takes the row below them, and what lies below moves down by
    // that row.
    constexpr int row = 22;
    const QSize size(350, 385 + row);
    setFixedSize(size);
    QRect desktop(0, 0, 800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        desktop = screen->geometry();
    // QRect::center() rounds down, hence the + 1: on 800 x 600 it gives (399, 299), so the
    // dialog's corner lands at (400 - 175, 300 - 203) = (225, 97).
    move(desktop.center().x() + 1 - size.width() / 2, desktop.center().y() + 1 - size.height() / 2);

    // The group box is a sibling of the controls drawn inside it, not their parent. It is created
    // first so that they lie above it and receive the mouse clicks.
    place(new QGroupBox(qStr(TxtGroup), this), RsGroup, QRect(10, 10, 320, 275 + row));
    auto* markAll = new QPushButton(qStr(TxtMarkAll), this);
    place(markAll, RsMarkAll, QRect(20, 245 + row, 140, 26));
    auto* clearAll = new QPushButton(qStr(TxtClearAll), this);
    place(clearAll, RsClearAll, QRect(170, 245 + row, 140, 26));
    auto* okButton = new QPushButton(qStr(TxtOk), this);
    place(okButton, RsOk, QRect(10, 305 + row, 100, 40));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(qStr(TxtCancel), this);
    place(cancelButton, RsCancel, QRect(130, 305 + row, 100, 40));
    for (int k = 1; k <= kSectionCount; ++k) {
        auto* box = new QCheckBox(qStr(sectionNameString(k)), this);
        // Section 1 gets id 1052 (RsFirstBox) at y 40, section 10 gets id 1061 at y 238, just
        // above the two marking buttons at 267.
        place(box, RsClearAll + k, QRect(20, 40 + 22 * (k - 1), 300, 20));
        m_boxes[k - 1] = box;
    }
    connect(markAll, &QPushButton::clicked, this, [this] { command(RsMarkAll); });
    connect(clearAll, &QPushButton::clicked, this, [this] { command(RsClearAll); });
    connect(okButton, &QPushButton::clicked, this, [this] { command(RsOk); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { command(RsCancel); });

    setWindowTitle(qStr(TxtCaption).arg(QStringLiteral("KESTRIN")));

    // Needs m_boxes filled by the loop above.
    const SectionTicks stored = ticksFromSelection(readSelectedReports());
    for (int k = 0; k < kSectionCount; ++k)
        m_boxes[k]->setChecked(stored[k]);
    setFocus(Qt::OtherFocusReason);
}

SectionTicks ReportSelectionDialog::ticks() const
{
    SectionTicks ticks{};
    for (int k = 0; k < kSectionCount; ++k)
        ticks[k] = m_boxes[k]->isChecked();
    return ticks;
}

void ReportSelectionDialog::tickAll(bool on)
{
    for (QCheckBox* box : m_boxes)
        box->setChecked(on);
}

void ReportSelectionDialog::command(int id)
{
    switch (id) {
    case RsMarkAll:
        tickAll(true);
        break;
    case RsClearAll:
        tickAll(false);
        break;
    case RsCancel:
        // Closes with the rejected result and stores nothing; ticks changed since the last OK are
        // lost.
        done(0);
        break;
    case RsOk:
        ok();
        break;
    default:
        break;
    }
}

void ReportSelectionDialog::ok()
{
    const SectionTicks t = ticks();
    m_selection = selectionFromTicks(t);
    // Stored before printing and also when no box is ticked, so an empty choice is remembered too.
    // The result is not used: a failed write is reported to the user, and printing still goes
    // ahead.
    writeSelectedReports(m_selection, parentWidget());
    // The dialog stays open: the user can print again or leave with "Afbryd".
    if (std::count(t.begin(), t.end(), true) > 0 && m_print)
        m_print(m_selection);
}
