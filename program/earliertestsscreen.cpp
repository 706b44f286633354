// The earlier-tests screen: the register of test persons with "&Afbryd", "&Vis resultat",
// "&Fjern ", "&Eksporter data" and "&Sikkerhedskopi".
#include "appstate.h"
#include "commands.h"
#include "dberrorbox.h"
#include "earliertests.h"
#include "exportdata.h"
#include "messagebox.h"
#include "paragraph.h"
#include "personlist.h"
#include "pstrings.h"
#include "screens.h"

#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

namespace {

constexpr int kListSlot = 0;
constexpr int kListId = 1000;
constexpr int kMaxSelected = 500;
constexpr int kColumnWidths[kPersonListColumns] = {220, 100, 100, 80, 70, 100, 200};

QTreeView* listView()
{
    return qobject_cast<QTreeView*>(app().childWindows[kListSlot].data());
}
PersonListModel* listModel()
{
    QTreeView* view = listView();
    return view ? static_cast<PersonListModel*>(view->model()) : nullptr;
}

void focusList()
{
    if (QTreeView* view = listView())
        view->setFocus(Qt::OtherFocusReason);
}

void selectRow(int row)
{
    QTreeView* view = listView();
    PersonListModel* model = listModel();
    if (!view || !model || row < 0 || row >= model->rowCount())
        return;
    const QModelIndex index = model->index(row, 0);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    view->scrollTo(index);
}

// The IDs of the selected rows from the top; each row's index becomes the remembered row.
QList<int> selectedIds()
{
    QList<int> ids;
    QTreeView* view = listView();
    PersonListModel* model = listModel();
    if (!view || !model)
        return ids;
    QModelIndexList rows = view->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        if (ids.size() >= kMaxSelected)
            break;
        ids.append(model->idAt(index.row()));
        app().rememberedRow = index.row();
    }
    return ids;
}

void showResult()
{
    ProgramState& a = app();
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) {
        pMessage(a.mainWindow, 14);
        return;
    }
    if (ids.size() > 1)
        return;
    if (DoShowDbError(a.mainWindow, DoReadPerson(a.connection, ids.first(), a.currentPerson)) &&
        a.currentPerson.EXTRA2 == 1) {
        a.testRunEntry(a.mainWindow, nullptr, 5, ids.first(), &a.currentPerson, a.connection.env,
                       a.connection.dbc);
        reactivateMainWindow();
    }
}

void removePersons()
{
    ProgramState& a = app();
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) {
        pMessage(a.mainWindow, 14);
        return;
    }
    for (const int id : ids) {
        if (!DoShowDbError(a.mainWindow, DoReadPerson(a.connection, id, a.currentPerson)))
            continue;
        const QString name = a.currentPerson.NAME;
        const int answer =
            pMessage(a.mainWindow, personMessage(39, name),
                     tessutil::MsgYesNo | tessutil::MsgIconError | tessutil::MsgDefButton2);
        if (answer != tessutil::IdYes)
            continue;
        // The person row first, the answers only when that went well.
        if (DoShowDbError(a.mainWindow, DoDeletePerson(a.connection, a.currentPerson.ID)) &&
            DoShowDbError(a.mainWindow, DoDeleteAnswers(a.connection, a.currentPerson.ID))) {
            if (PersonListModel* model = listModel()) {
                model->removeRowAt(model->findId(id));
                // The row leaves with its selection; the view would otherwise select a
                // neighbour, which the next "&Fjern " would then offer for removal.
                if (QTreeView* view = listView())
                    view->selectionModel()->clearSelection();
            }
            pMessage(a.mainWindow, personMessage(40, name));
            DoResetPerson();
        } else {
            pMessage(a.mainWindow, 64);
        }
    }
}

void backToStart()
{
    destroyChildWindows();
    hideAllButtons();
    setupStartScreen();
}

void restoreStartDirectory()
{
    QDir::setCurrent(app().startDirectory);
}

} // namespace

void nextSortState(int clickedColumn, int& sortColumn, bool& descending)
{
    sortColumn = clickedColumn;
    descending = !descending;
}

QString personMessage(int stringId, const QString& name)
{
    QString text = pStr(stringId);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, name);
    return text;
}

void setupEarlierTestsScreen()
{
    ProgramState& a = app();
    a.currentScreen = EarlierTestsScreen;
    centreMainWindow();

    // The list, its seven columns and the person rows.
    auto* view = new QTreeView(a.mainWindow);
    view->setObjectName(QStringLiteral("id%1").arg(kListId));
    auto* model = new PersonListModel(view);
    view->setModel(model);
    view->setGeometry(5, 70, 780, 370);
    view->setFont(a.listFont);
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
    for (int c = 0; c < kPersonListColumns; ++c)
        view->setColumnWidth(c, kColumnWidths[c]);
    QObject::connect(view->header(), &QHeaderView::sectionClicked, view,
                     [](int column) { earlierTestsColumnClick(column); });
    a.childWindows[kListSlot] = view;
    view->show();

    DoShowDbError(a.mainWindow, model->fill(a.connection, a.sortColumn, a.sortDescending));
    if (model->rowCount() > 0)
        selectRow(a.rememberedRow);

    placeButton(CmdButton90, 70, 105, 510, 110, 40);
    placeButton(CmdButton91, 66, 225, 510, 110, 40);
    placeButton(CmdButton93, 68, 345, 510, 110, 40);
    placeButton(CmdButton92, 67, 465, 510, 110, 40);
    placeButton(CmdButton94, 69, 585, 510, 110, 40);

    focusList();
    invalidateMainWindow();
}

void paintEarlierTestsScreen(QPainter& dc)
{
    DoPaintBands(dc, 480);
    dc.setPen(Qt::black);
    DoParagraphOut(pStr(14), dc, 40, 10, 500);
}

void earlierTestsColumnClick(int column)
{
    ProgramState& a = app();
    PersonListModel* model = listModel();
    if (!model || column < 0 || column >= kPersonListColumns)
        return;
    nextSortState(column, a.sortColumn, a.sortDescending);
    DoShowDbError(a.mainWindow, model->fill(a.connection, a.sortColumn, a.sortDescending));
}

void earlierTestsCommand(int id)
{
    switch (id) {
    case CmdButton90:
    case CmdCancel:
    case CmdEscape:
        backToStart();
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
        DoExportDialog();
        focusList();
        restoreStartDirectory();
        break;
    case CmdButton94:
    case CmdAltS:
        backupDatabase();
        focusList();
        restoreStartDirectory();
        break;
    default:
        break;
    }
}
