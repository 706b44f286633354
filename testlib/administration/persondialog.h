#pragma once
// The test-person information dialog (resource 120), opened from the result page: it edits
// the library's copy of the person, remembers each accepted value in the user's settings
// and updates the person's row. The checks of OK are a function of the typed texts, so
// they run without a window. Every control's object name is "id<control id>", the
// dialog's "personDialog".

#include "records.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;

// Control ids of the dialog.
enum PersonControl : int {
    PdOk = 1,
    PdCancel = 2,
    PdSex = 1000,
    PdPlace = 1001,
    PdLeader = 1002,
    PdOther = 1003,
    PdDate = 1004,
    PdPlaceLabel = 1005,
    PdInpatientLabel = 1006,
    PdLeaderLabel = 1007,
    PdOtherLabel = 1008,
    PdDateLabel = 1009,
    PdHeading = 1010,
    PdDateHint = 1011,
    PdSexHint = 1012,
    PdInpatient = 1036,
    PdName = 1043,
    PdAge = 1045,
    PdNameLabel = 1046,
    PdAgeLabel = 1047,
    PdSexLabel = 1048,
};

// The texts of the dialog's edit fields as typed.
struct PersonEntries {
    QString name, age, sex, place, leader, other, date;
};

// The first failing check of OK: its message and the field that gets the focus; message
// 0 when every check passed.
struct PersonRefusal {
    int message = 0;
    int field = 0;
    bool ok() const { return message == 0; }
};

// Writes one remembered value (value name, text).
using RememberValue = std::function<void(const QString& valueName, const QString& text)>;

// The checks of OK in their order. Each value that passes is taken into the person and
// remembered at once, so the values before a failing check stay taken over. Empty
// remarks keep the person's remarks. A refused sex leaves SEX at 0.
PersonRefusal takePersonEntries(const PersonEntries& entries, TestPersonRecord& person,
                                const RememberValue& remember);

// Remembers a value under the user's key "SOFTWARE\Tarnvale Rizurez\KESTRIN"; a key that
// cannot be opened or a value that cannot be written is told in a message box.
void rememberPersonValue(const QString& valueName, const QString& text);

class PersonDialog : public QDialog {
    Q_OBJECT
  public:
    // Edits `person`; OK ends the dialog only when `update` (the person update) returns 1.
    PersonDialog(TestPersonRecord& person, std::function<int()> update, QWidget* owner);

    PersonEntries entries() const;

  public slots:
    // A control's command: 1 OK, 2 Fortryd.
    void command(int id);

  private:
    void ok();
    QLineEdit* field(int id) const;

    TestPersonRecord& m_person;
    std::function<int()> m_update;
    QComboBox* m_inpatient = nullptr;
};

struct TestRunState;

// Opens the dialog on the run's person, owned by `owner`; the person update is the
// library's, on the run's connection. Returns the dialog's result (1 OK, 0 cancelled).
int editPerson(TestRunState& run, QWidget* owner);
