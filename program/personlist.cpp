/*
 * Fills the register list from the database page by page. fill() empties the model and reads the
 * first page; the view's scrolling, through canFetchMore() and fetchMore(), or fetchThrough()
 * brings the later ones. All of them end in readPage(), which takes up the stored cursor and
 * leaves the cursor and the more flag for the next read. A fill() that arrives during a read only
 * leaves its order behind, and the running readPage() starts again with it.
 */
#include "personlist.h"

#include "pstrings.h"

namespace {
// The person ID of a row, shown when the pointer rests on it.
constexpr int kPersonIdTip = 5260;
} // namespace

int PersonListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children: without the zero for a valid parent, a tree view would find the whole
    // list again beneath each row.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PersonListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kPersonListColumns;
}

QString PersonListModel::cellText(const PersonListRow& row, int column)
{
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return row.szid;
    case 2:
        // A row without a date shows an empty cell.
        return row.year == 0 ? QString()
                             : QString::asprintf("%02d-%02d-%04d", row.day, row.month, row.year);
    case 3:
        return row.sex == 1 ? pStr(42) : row.sex == 2 ? pStr(41) : QString();
    case 4:
        return QString::number(row.age);
    case 5:
        return row.testleader;
    case 6:
        return row.other;
    default:
        return QString();
    }
}

QVariant PersonListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PersonListRow& row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return cellText(row, index.column());
    if (role == Qt::UserRole)
        return row.id;
    if (role == Qt::ToolTipRole)
        return pStr(kPersonIdTip).replace(QStringLiteral("%1"), QString::number(row.id));
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant PersonListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // These stand in the column order of cellText(), so 24 heads the date in column 2; a column
    // moved in one must be moved in the other.
    static const int headings[kPersonListColumns] = {17, 18, 24, 19, 20, 21, 22};
    if (orientation == Qt::Horizontal && section >= 0 && section < kPersonListColumns) {
        if (role == Qt::DisplayRole)
            return pStr(headings[section]);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

bool PersonListModel::canFetchMore(const QModelIndex& parent) const
{
    // The reading flag keeps a view that paints during the database wait from starting a second
    // read on the same cursor.
    return !parent.isValid() && m_connection && m_more && !m_reading && !m_held;
}

void PersonListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const DbResult result = readPage();
    if (!result.ok())
        emit fetchFailed(result);
}

void PersonListModel::startOrder(const Order& order)
{
    beginResetModel();
    m_order = order;
    m_rows.clear();
    // An unstarted cursor makes readPage() begin at the top with the smaller first page. The more
    // flag is cleared before the reset ends, so a view that reacts to the reset cannot fetch yet.
    m_cursor = {};
    m_more = false;
    endResetModel();
}

DbResult PersonListModel::fill(const DbConnection& connection, int sortColumn, bool descending)
{
    m_connection = &connection;
    // The empty result here only means that the order was noted; the outcome of its read goes to
    // whoever called the readPage() now running.
    if (m_reading) {
        m_nextOrder = Order{sortColumn, descending};
        return {};
    }
    startOrder({sortColumn, descending});
    return readPage();
}

DbResult PersonListModel::readPage()
{
    for (;;) {
        QList<PersonListRow> page;
        // A copy, because the read moves it row by row; a page that is dropped must leave the
        // stored cursor alone.
        PersonListCursor cursor = m_cursor;
        bool more = false;
        m_reading = true;
        DbResult result = DoListPersonsPage(
            *m_connection,
            [&page](const PersonListRow& row) {
                page.append(row);
                return true;
            },
            m_order.column, m_order.descending, cursor,
            m_cursor.started ? kPageRows : kFirstPageRows, &more);
        m_reading = false;
        if (m_nextOrder) {
            // Another order was asked for meanwhile: this page belongs to none.
            startOrder(*m_nextOrder);
            m_nextOrder.reset();
            continue;
        }
        // The announced range includes its last row: with 100 rows held, a page of 500 announces
        // 100 to 599. An empty page has no such range and is skipped.
        if (!page.isEmpty()) {
            const int first = static_cast<int>(m_rows.size());
            beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
            m_rows.append(page);
            endInsertRows();
        }
        m_cursor = cursor;
        m_more = result.ok() && more;
        return result;
    }
}

DbResult PersonListModel::fetchThrough(int row)
{
    // With 100 rows held, row 350 takes one more page, which makes 600. Success does not promise
    // the row: the loop also ends when the register does or while fetching is held.
    while (row >= m_rows.size() && canFetchMore({})) {
        DbResult result = readPage();
        if (!result.ok())
            return result;
    }
    return {};
}

int PersonListModel::findId(int id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return static_cast<int>(i);
    return -1;
}

int PersonListModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : 0;
}

bool PersonListModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

void PersonListView::doItemsLayout()
{
    auto* list = qobject_cast<PersonListModel*>(model());
    if (list)
        list->holdFetching(true);
    QTreeView::doItemsLayout();
    if (list)
        list->holdFetching(false);
}
