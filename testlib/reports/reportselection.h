#pragma once
// Choosing the report sections to print (dialog resource 198) and the remembered choice.
//
// The choice is a selection string of 20 characters '0' or '1': character k (1..10) is '1'
// when section k is to be printed, characters 0 and 11..19 are always '0'. It is kept per
// user as the value "SelectedReports" under "SOFTWARE\Tarnvale Rizurez\KESTRIN".

#include "reportjob.h"
#include "sections.h"

#include <QByteArray>
#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;

// The current user's key under which the reports' choices are remembered.
inline const QString kUserKeyPath = QStringLiteral("SOFTWARE\\Tarnvale Rizurez\\KESTRIN");

// Ticks of the ten check boxes; index k - 1 is section k.
using SectionTicks = std::array<bool, kSectionCount>;

// The boxes a stored selection ticks: section k where character k is '1', as far as the
// stored text reaches.
SectionTicks ticksFromSelection(const QByteArray& stored);
// The selection string of the ticks.
QByteArray selectionFromTicks(const SectionTicks& ticks);

// The remembered selection; empty when there is none or it cannot be read (a value
// longer than 20 characters does not fit the reader's buffer and is not read).
QByteArray readSelectedReports();
// Remembers the selection; a key that cannot be opened and a value that cannot be
// written are told in a message box owned by `owner`. True when it was written.
bool writeSelectedReports(const QByteArray& selection, QWidget* owner);

// Control ids of the dialog. Section k's check box is 1051 + k.
enum ReportSelectionControl : int {
    RsOk = 1,
    RsCancel = 2,
    RsMarkAll = 1050,
    RsClearAll = 1051,
    RsFirstBox = 1052,
    RsGroup = 1066,
};

class ReportSelectionDialog : public QDialog {
    Q_OBJECT
  public:
    // `print` runs a print job for a selection with at least one section ticked; the
    // dialog and its controls are set in `font` (the library's control font).
    ReportSelectionDialog(std::function<void(const QByteArray&)> print, const QFont& font,
                          QWidget* owner);

    SectionTicks ticks() const;
    // The selection string as the dialog holds it (all '0' until OK).
    QByteArray selection() const { return m_selection; }

  public slots:
    // A control's command: 1 OK, 2 Afbryd, 1050 Marker alle, 1051 Fjern alle markeringer.
    void command(int id);

  private:
    void ok();
    void tickAll(bool on);

    std::function<void(const QByteArray&)> m_print;
    QByteArray m_selection;
    std::array<QCheckBox*, kSectionCount> m_boxes{};
};

// The string numbers of the sections' names, index k - 1 for section k.
int sectionNameString(int section);
