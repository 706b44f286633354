// The earlier-tests screen: the register of test persons with "&Afbryd", "&Vis resultat",
// "&Fjern ", "&Eksporter data" and "&Sikkerhedskopi".
#include "appstate.h"
#include "commands.h"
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
    if (DoReadPerson(ids.first()) && a.currentPerson.EXTRA2 == 1) {
        a.testRunEntry(a.mainWindow, nullptr, 5, ids.first(), &a.currentPerson, a.env, a.dbc);
        DoReactivateMainWindow();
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
        if (!DoReadPerson(id))
            continue;
        const QString name = a.currentPerson.NAME;
        const int answer =
            pMessage(a.mainWindow, DoPersonMessage(39, name),
                     tessutil::MsgYesNo | tessutil::MsgIconError | tessutil::MsgDefButton2);
        if (answer != tessutil::IdYes)
            continue;
        // The person row first, the answers only when that went well.
        if (DoDeletePerson() && DoDeleteAnswers()) {
            if (PersonListModel* model = listModel()) {
                model->removeRowAt(model->findId(id));
                // The row leaves with its selection; the view would otherwise select a
                // neighbour, which the next "&Fjern " would then offer for removal.
                if (QTreeView* view = listView())
                    view->selectionModel()->clearSelection();
            }
            pMessage(a.mainWindow, DoPersonMessage(40, name));
            DoResetPerson();
        } else {
            pMessage(a.mainWindow, 64);
        }
    }
}

void backToStart()
{
    DoDestroyChildWindows();
    DoHideAllButtons();
    DoSetupStartScreen();
}

void restoreStartDirectory()
{
    QDir::setCurrent(app().startDirectory);
}

} // namespace

void DoNextSortState(int clickedColumn, int& sortColumn, bool& descending)
{
    sortColumn = clickedColumn;
    descending = !descending;
}

QString DoPersonMessage(int stringId, const QString& name)
{
    QString text = pStr(stringId);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, name);
    return text;
}

void DoSetupEarlierTestsScreen()
{
    ProgramState& a = app();
    a.currentScreen = EarlierTestsScreen;
    DoCentreMainWindow();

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
                     [](int column) { DoEarlierTestsColumnClick(column); });
    a.childWindows[kListSlot] = view;
    view->show();

    model->fill(a.sortColumn, a.sortDescending);
    if (model->rowCount() > 0)
        selectRow(a.rememberedRow);

    DoPlaceButton(CmdButton90, 70, 105, 510, 110, 40);
    DoPlaceButton(CmdButton91, 66, 225, 510, 110, 40);
    DoPlaceButton(CmdButton93, 68, 345, 510, 110, 40);
    DoPlaceButton(CmdButton92, 67, 465, 510, 110, 40);
    DoPlaceButton(CmdButton94, 69, 585, 510, 110, 40);

    focusList();
    DoInvalidateMainWindow();
}

void DoPaintEarlierTestsScreen(QPainter& dc)
{
    DoPaintBands(dc, 480);
    dc.setPen(Qt::black);
    DoParagraphOut(pStr(14), dc, 40, 10, 500);
}

void DoEarlierTestsColumnClick(int column)
{
    ProgramState& a = app();
    PersonListModel* model = listModel();
    if (!model || column < 0 || column >= kPersonListColumns)
        return;
    DoNextSortState(column, a.sortColumn, a.sortDescending);
    model->fill(a.sortColumn, a.sortDescending);
}

void DoEarlierTestsCommand(int id)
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
        DoBackupDatabase();
        focusList();
        restoreStartDirectory();
        break;
    default:
        break;
    }
}
