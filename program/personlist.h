#pragma once
// The register list of the earlier-tests screen: one row per person with seven columns;
// each row's item data is the person's ID. The rows are read a page at a time: the first
// page when the list is filled, the next whenever the view reaches the last row read.

#include "database.h"

#include <QAbstractTableModel>
#include <QList>
#include <QTreeView>
#include <optional>

constexpr int kPersonListColumns = 7;

class PersonListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Rows read at a time: the first page a few screens, quickly read, the next ones more.
    static constexpr int kFirstPageRows = 100;
    static constexpr int kPageRows = 500;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // While held, no page is read for the view (see PersonListView).
    void holdFetching(bool hold) { m_held = hold; }
    // Reads the next page; a failure is told by fetchFailed(), and no further page is read.
    void fetchMore(const QModelIndex& parent) override;

    // Deletes all rows, then reads the first page of the register in the given order. The
    // rows read before a database error stay. Asked while a page is being read (the view
    // paints while the database is waited for), the new order is read as soon as that page
    // is in, and the page is dropped.
    DbResult fill(const DbConnection& connection, int sortColumn, bool descending);
    // Reads pages until the list has the row or the register has no more.
    DbResult fetchThrough(int row);
    // The row whose item data is the ID among the rows read, or -1.
    int findId(int id) const;
    int idAt(int row) const;
    // The row leaves the list; the next page still begins after the last row read.
    bool removeRowAt(int row);

    // The text of a cell as the list shows it.
    static QString cellText(const PersonListRow& row, int column);

  signals:
    // A page asked for by the view could not be read.
    void fetchFailed(const DbResult& result);

  private:
    struct Order {
        int column = SortId;
        bool descending = true;
    };
    void startOrder(const Order& order);
    DbResult readPage();

    const DbConnection* m_connection = nullptr;
    Order m_order;
    std::optional<Order> m_nextOrder; // asked for while a page was being read
    PersonListCursor m_cursor;
    bool m_more = false;
    bool m_reading = false;
    bool m_held = false;
    QList<PersonListRow> m_rows;
};

// The list's view. A tree view reads a page more at every full layout, as after each fill,
// which has just read the first page; the pages it reads are those its scrolling reaches.
class PersonListView : public QTreeView {
    Q_OBJECT
  public:
    using QTreeView::QTreeView;
    void doItemsLayout() override;
};
