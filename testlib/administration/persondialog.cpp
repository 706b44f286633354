#include "persondialog.h"

#include "dbfailure.h"
#include "fonts.h"
#include "messagebox.h"
#include "personentries.h"
#include "qstrings.h"
#include "settings.h"
#include "testrunwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace {

// Texts of the dialog in the library's string table.
enum PersonText : int {
    TxtHeading = 5300,     // "Rediger information om testpersonen"
    TxtName = 5301,        // "Navn/ID"
    TxtAge = 5302,         // "Alder"
    TxtSex = 5303,         // "Køn"
    TxtSexHint = 5304,     // "(K = Kvinde, M = Mand)"
    TxtPlace = 5305,       // "Teststed"
    TxtInpatient = 5306,   // "Indllæggelse"
    TxtLeader = 5307,      // "Testleder"
    TxtOther = 5308,       // "I øvrigt"
    TxtDate = 5309,        // "Testdato"
    TxtDateHint = 5310,    // "(DDMMÅÅÅÅ)"
    TxtCancel = 5311,      // "&Fortryd"
    TxtKeyFailed = 5312,   // "Fejl ved write (1613). ..."
    TxtValueFailed = 5313, // "Fejl ved write (1617). ..."
    TxtOk = 5106,          // "&OK"
};

// The first inpatient choice; choice k means inpatient status k + 1.
constexpr int kInpatientStrings = 811;

QString controlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

// Shows typed letters in upper case, as they are typed or pasted.
class UpperCaseValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // QLineEdit takes over the changed string, so a typed k appears as K. Nothing is rejected
    // here; a letter other than M or K is refused on OK.
    State validate(QString& input, int&) const override
    {
        for (QChar& c : input)
            c = c.toUpper();
        return Acceptable;
    }
};

} // namespace

// The table's order decides which message comes first when several fields are wrong. Date stands
// twice: an empty text stops at 298, a text that is no valid date at 299. Remarks have message 0
// because their rule cannot fail; a failing rule with message 0 would count as passed.
PersonRefusal takePersonEntries(const PersonEntries& e, TestPersonRecord& p,
                                const RememberValue& remember)
{
    using personentries::Entry;
    using personentries::Rule;
    static constexpr personentries::Check kChecks[] = {
        {Entry::Name, Rule::Given, 244, PdName},
        {Entry::Age, Rule::AgeTwoTo99, 246, PdAge},
        {Entry::Sex, Rule::SexMOrK, 245, PdSex},
        {Entry::Place, Rule::Given, 243, PdPlace},
        {Entry::Leader, Rule::Given, 249, PdLeader},
        {Entry::Other, Rule::RemarksUnlessEmpty, 0, PdOther},
        {Entry::Date, Rule::DateGiven, 298, PdDate},
        {Entry::Date, Rule::ValidDate, 299, PdDate},
    };
    const personentries::Refusal r = personentries::take(
        kChecks, {e.name, e.age, e.sex, e.place, e.leader, e.other, e.date}, p, remember);
    return r.ok() ? PersonRefusal{} : PersonRefusal{r.message, r.field};
}

// The checks that call this know no window, so the active one owns the message. A failure is told
// and does not stop the OK.
void rememberPersonValue(const QString& valueName, const QString& text)
{
    const int written = tessutil::writeUserValue(
        QStringLiteral("SOFTWARE\\Tarnvale Rizurez\\KESTRIN"), valueName, text);
    if (written == tessutil::KeyNotWritable)
        qMessage(QApplication::activeWindow(), TxtKeyFailed);
    else if (written == tessutil::ValueNotWritten)
        qMessage(QApplication::activeWindow(), TxtValueFailed);
}

// Keeps a reference to the person, which must therefore outlive the dialog.
PersonDialog::PersonDialog(TestPersonRecord& person, std::function<int()> update, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), m_person(person),
      m_update(std::move(update))
{
    setObjectName(QStringLiteral("personDialog"));
    setWindowTitle(QStringLiteral("KESTRIN"));
    const QFont font = controlFont();
    setFont(font);

    auto place = [&font](QWidget* w, int id, QRect geometry) {
        w->setObjectName(controlName(id));
        w->setFont(font);
        w->setGeometry(geometry);
    };
    auto label = [&](int id, int text, QRect geometry) {
        auto* l = new QLabel(qStr(text), this);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(l, id, geometry);
        return l;
    };
    auto edit = [&](int id, int limit, QRect geometry) {
        auto* f = new QLineEdit(this);
        f->setMaxLength(limit);
        place(f, id, geometry);
        return f;
    };

    // The heading in a font of its own, kept as long as the dialog.
    QLabel* heading = label(PdHeading, TxtHeading, QRect(120, 30, 300, 20));
    // Must come after label(), whose place() has just given the heading the common control font.
    heading->setFont(tessutil::createFont(QStringLiteral("Arial"), 18, 700));

    // Fields in the order the Tab key visits them.
    label(PdNameLabel, TxtName, QRect(15, 68, 100, 20));
    QLineEdit* name = edit(PdName, 49, QRect(120, 65, 400, 24));
    label(PdAgeLabel, TxtAge, QRect(15, 98, 100, 20));
    QLineEdit* age = edit(PdAge, 2, QRect(120, 95, 30, 24));
    // The pattern also matches an empty text, so the field can be cleared; the range 2 to 99 is
    // checked on OK.
    age->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), age));
    label(PdSexLabel, TxtSex, QRect(15, 128, 100, 20));
    QLineEdit* sex = edit(PdSex, 1, QRect(120, 125, 25, 24));
    sex->setValidator(new UpperCaseValidator(sex));
    label(PdSexHint, TxtSexHint, QRect(150, 128, 200, 20));
    label(PdPlaceLabel, TxtPlace, QRect(15, 158, 100, 20));
    QLineEdit* szid = edit(PdPlace, 49, QRect(120, 155, 400, 24));
    label(PdInpatientLabel, TxtInpatient, QRect(15, 188, 100, 20));
    m_inpatient = new QComboBox(this);
    // A drop-down list: the box is one line high, its list opens below it within the
    // 100 pixels the layout gives it.
    place(m_inpatient, PdInpatient, QRect(120, 185, 400, 24));
    m_inpatient->setMaxVisibleItems(3);
    label(PdLeaderLabel, TxtLeader, QRect(15, 218, 100, 20));
    QLineEdit* leader = edit(PdLeader, 49, QRect(120, 215, 400, 24));
    label(PdOtherLabel, TxtOther, QRect(15, 248, 100, 20));
    QLineEdit* other = edit(PdOther, 49, QRect(120, 245, 400, 24));
    label(PdDateLabel, TxtDate, QRect(15, 278, 100, 20));
    QLineEdit* date = edit(PdDate, 8, QRect(120, 275, 70, 24));
    label(PdDateHint, TxtDateHint, QRect(195, 278, 100, 20));

    auto* okButton = new QPushButton(qStr(TxtOk), this);
    place(okButton, PdOk, QRect(20, 325, 100, 40));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(qStr(TxtCancel), this);
    place(cancelButton, PdCancel, QRect(140, 325, 100, 40));
    connect(okButton, &QPushButton::clicked, this, [this] { command(PdOk); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { command(PdCancel); });

    // Top-most, centred across and a little above the middle.
    QRect desktop(0, 0, 800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        desktop = screen->geometry();
    // The top is half the free height less a quarter: a screen 1080 high leaves 680, so y is 340 -
    // 170 = 170, where the middle would be 340.
    const int a = desktop.height() - 400;
    setFixedSize(600, 400);
    move(desktop.x() + (desktop.width() - 600) / 2, desktop.y() + a / 2 - a / 4);

    for (int k = 0; k < 3; ++k)
        m_inpatient->addItem(qStr(kInpatientStrings + k));
    m_inpatient->setCurrentIndex(0);

    name->setText(person.NAME);
    age->setText(QString::number(person.AGE));
    // Any other value of SEX shows an empty field, which OK then refuses until M or K is typed.
    sex->setText(person.SEX == 1   ? QStringLiteral("M")
                 : person.SEX == 2 ? QStringLiteral("K")
                                   : QString());
    szid->setText(person.SZID);
    leader->setText(person.TESTLEADER);
    other->setText(person.OTHER);
    // Zero-padded to give the DDMMYYYY form that the check reads back: 5 March 1980 becomes
    // 05031980, just the 8 characters the field holds.
    date->setText(
        QString::asprintf("%02d%02d%04d", person.testDay, person.testMonth, person.testYear));
    // Set before the signal is connected below, so filling the dialog does not write to the
    // person.
    m_inpatient->setCurrentIndex(person.inpatientStatus - 1); // none for status 0

    // A new choice is taken into the person at once.
    connect(m_inpatient, &QComboBox::currentIndexChanged, this, [this](int choice) {
        // Choice -1 means nothing is selected; taking it would set status 0.
        if (choice >= 0)
            m_person.inpatientStatus = choice + 1;
    });

    name->setFocus(Qt::OtherFocusReason);
}

// Finds an edit field by its object name. An id that belongs to a label, a button or the combo box
// gives null, and the callers dereference the result, so the id must be an edit field's.
QLineEdit* PersonDialog::field(int id) const
{
    return findChild<QLineEdit*>(controlName(id), Qt::FindDirectChildrenOnly);
}

PersonEntries PersonDialog::entries() const
{
    return {field(PdName)->text(),  field(PdAge)->text(),    field(PdSex)->text(),
            field(PdPlace)->text(), field(PdLeader)->text(), field(PdOther)->text(),
            field(PdDate)->text()};
}

void PersonDialog::command(int id)
{
    if (id == PdOk)
        ok();
    else if (id == PdCancel)
        reject();
}

void PersonDialog::ok()
{
    // On a refusal the fields before the failing one are already in the person; the next OK runs
    // the checks from the start.
    const PersonRefusal refusal = takePersonEntries(entries(), m_person, rememberPersonValue);
    if (!refusal.ok()) {
        qMessage(this, refusal.message, tessutil::MsgIconWarning);
        field(refusal.field)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A failed update has been reported; the dialog stays open with the person changed.
    if (m_update() == 1)
        accept();
}

int editPerson(TestRunState& run, QWidget* owner)
{
    // The row as it stands, against which the audit row names the fields changed; a failed
    // update leaves it as it was.
    const TestPersonRecord stored = run.person;
    PersonDialog dialog(
        run.person,
        [&run, &stored] { return showDbFailure(runMessageOwner(run), updatePerson(run, stored)); },
        owner);
    return dialog.exec();
}
