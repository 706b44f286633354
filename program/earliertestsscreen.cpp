#include "earliertestsscreen.h"

#include "commands.h"
#include "dberrorbox.h"
#include "earliertests.h"
#include "exportdata.h"
#include "messagebox.h"
#include "paragraph.h"
#include "personlist.h"
#include "pstrings.h"
#include "sharedbuttons.h"

#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

namespace {

constexpr int kListId = 1000;
constexpr int kMaxSelected = 500;
// The widths add up to 870 while the list is 780 wide, so it has to scroll sideways to show the
// last column in full.
constexpr int kColumnWidths[kPersonListColumns] = {220, 100, 100, 80, 70, 100, 200};

} // namespace

void nextSortState(int clickedColumn, int& sortColumn, bool& descending)
{
    sortColumn = clickedColumn;
    descending = !descending;
}

QString personMessage(int stringId, const QString& name)
{
    QString text = pStr(stringId);
    // The first "%s" alone is replaced, so a name that itself contains "%s" is shown as it stands.
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, name);
    return text;
}

EarlierTestsScreen::EarlierTestsScreen(SharedButtons& buttons, const ScreenContext& context,
                                       QWidget* parent)
    : Screen(buttons, context, parent)
{
    setObjectName(QStringLiteral("earlierTestsScreen"));
}

PersonListModel* EarlierTestsScreen::model() const
{
    return m_list ? static_cast<PersonListModel*>(m_list->model()) : nullptr;
}

void EarlierTestsScreen::focusList()
{
    if (m_list)
        m_list->setFocus(Qt::OtherFocusReason);
}

void EarlierTestsScreen::selectRow(int row)
{
    PersonListModel* m = model();
    // The remembered row can lie past the end after removals: row 7 of a list that now has 7 rows
    // selects nothing.
    if (!m || row < 0 || row >= m->rowCount())
        return;
    const QModelIndex index = m->index(row, 0);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

void EarlierTestsScreen::createList()
{
    auto* view = new PersonListView(this);
    view->setObjectName(QStringLiteral("id%1").arg(kListId));
    view->setModel(new PersonListModel(view));
    view->setGeometry(5, 70, 780, 370);
    view->setFont(context().listFont);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setExpandsOnDoubleClick(false);
    view->setSortingEnabled(false);
    view->header()->setSectionsClickable(true);
    view->header()->setSectionsMovable(false);
    view->header()->setStretchLastSection(false);
    view->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->header()->setSortIndicatorShown(true);
    for (int c = 0; c < kPersonListColumns; ++c)
        view->setColumnWidth(c, kColumnWidths[c]);
    connect(view->header(), &QHeaderView::sectionClicked, this, &EarlierTestsScreen::columnClicked);
    // A page read as the list scrolls that fails: the driver's text; the rows read stay.
    connect(static_cast<PersonListModel*>(view->model()), &PersonListModel::fetchFailed, this,
            [this](const DbResult& result) { DoShowDbError(window(), result); });
    m_list = view;
    view->show();
}

void EarlierTestsScreen::fillList()
{
    // The sorted column shows its direction; the start-up order by ID has no column.
    const bool byColumn = m_sortColumn >= 0 && m_sortColumn < kPersonListColumns;
    m_list->header()->setSortIndicator(byColumn ? m_sortColumn : -1,
                                       m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    DoShowDbError(window(), model()->fill(*context().connection, m_sortColumn, m_sortDescending));
}

void EarlierTestsScreen::enter()
{
    // The list, its seven columns and the person rows.
    createList();
    fillList();
    if (model()->rowCount() > 0) {
        // The remembered row may lie beyond the first page.
        DoShowDbError(window(), model()->fetchThrough(m_rememberedRow));
        selectRow(m_rememberedRow);
    }

    buttons().place(CmdButton90, 70, 105, 510, 110, 40);
    buttons().place(CmdButton91, 66, 225, 510, 110, 40);
    buttons().place(CmdButton93, 68, 345, 510, 110, 40);
    buttons().place(CmdButton92, 67, 465, 510, 110, 40);
    buttons().place(CmdButton94, 69, 585, 510, 110, 40);

    focusList();
    update();
}

void EarlierTestsScreen::leave()
{
    destroyControl(m_list);
    // From here on model() returns nullptr, which columnClicked(), selectRow() and selectedIds()
    // take as a sign to do nothing.
    m_list = nullptr;
    buttons().hideAll();
}

void EarlierTestsScreen::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.setFont(font());
    DoPaintBands(dc, 480);
    dc.setPen(Qt::black);
    DoParagraphOut(pStr(14), dc, 40, 10, 500);
}

void EarlierTestsScreen::columnClicked(int column)
{
    if (!model() || column < 0 || column >= kPersonListColumns)
        return;
    // From the initial ID column, descending, a click on column 0 gives the names ascending, and a
    // click on column 2 then gives the dates descending.
    nextSortState(column, m_sortColumn, m_sortDescending);
    fillList();
}

// The IDs of the selected rows from the top; each row's index becomes the remembered row.
QList<int> EarlierTestsScreen::selectedIds()
{
    QList<int> ids;
    PersonListModel* m = model();
    if (!m)
        return ids;
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // The selection model promises no order. Sorting by row puts the IDs in list order and makes
    // the lowest row taken the remembered one.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        if (ids.size() >= kMaxSelected)
            break;
        ids.append(m->idAt(index.row()));
        m_rememberedRow = index.row();
    }
    return ids;
}

void EarlierTestsScreen::showResult()
{
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) {
        pMessage(window(), 14);
        return;
    }
    if (ids.size() > 1)
        return;
    TestPersonRecord& person = *context().person;
    const DbConnection& c = *context().connection;
    // The person is read before EXTRA2 is tested, because the test must see the new record. A
    // failed read shows its error box, and a person whose EXTRA2 is not 1 opens nothing.
    if (DoShowDbError(window(), DoReadPerson(c, ids.first(), person)) && person.EXTRA2 == 1) {
        (*context().testRunEntry)(window(), nullptr, 5, ids.first(), &person, c.env, c.dbc);
        reactivateWindow(window());
    }
}

void EarlierTestsScreen::removePerson(int id)
{
    TestPersonRecord& person = *context().person;
    const DbConnection& c = *context().connection;
    if (!DoShowDbError(window(), DoReadPerson(c, id, person)))
        return;
    const QString name = person.NAME;
    // The second button, No, is the default, so pressing Enter by itself removes nobody.
    const int answer =
        pMessage(window(), personMessage(39, name),
                 tessutil::MsgYesNo | tessutil::MsgIconError | tessutil::MsgDefButton2);
    if (answer != tessutil::IdYes)
        return;
    // The person row first, the answers only when that went well.
    if (!DoShowDbError(window(), DoDeletePerson(c, person.ID)) ||
        !DoShowDbError(window(), DoDeleteAnswers(c, person.ID))) {
        pMessage(window(), 64);
        return;
    }
    if (PersonListModel* m = model()) {
        // Removing a row shifts those below it, so the row is looked up by the person's ID and not
        // by the index it had when the command began.
        m->removeRowAt(m->findId(id));
        // The row leaves with its selection; the view would otherwise select a neighbour,
        // which the next "&Fjern " would then offer for removal.
        m_list->selectionModel()->clearSelection();
    }
    pMessage(window(), personMessage(40, name));
    // The shared record still describes the removed person, so it is reset before another command
    // or screen uses it.
    DoResetPerson(person);
}

void EarlierTestsScreen::removePersons()
{
    // The IDs are collected before the first removal, because removePerson() takes rows out of the
    // list and clears the selection.
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) {
        pMessage(window(), 14);
        return;
    }
    for (const int id : ids)
        removePerson(id);
}

void EarlierTestsScreen::command(int id)
{
    switch (id) {
    case CmdButton90:
    case CmdCancel:
    case CmdEscape:
        emit screenWanted(ScreenId::Start);
        break;
    case CmdButton91:
    case CmdShowResult:
        showResult();
        focusList();
        break;
    case CmdButton93:
    case CmdAltF:
    case CmdRemoveL:
        removePersons();
        focusList();
        break;
    case CmdButton92:
    case CmdExport:
        DoExportDialog({window(), *context().connection, context().interfaceFont});
        focusList();
        // The export and the backup both start from the current directory, so it is set back to
        // the start-up directory in case the dialog has changed it.
        QDir::setCurrent(context().startDirectory);
        break;
    case CmdButton94:
    case CmdAltS:
        backupDatabase(window(), *context().connection, context().startDirectory);
        focusList();
        QDir::setCurrent(context().startDirectory);
        break;
    default:
        break;
    }
}
