#pragma once
// The register list of the earlier-tests screen: one row per person with seven columns;
// each row's item data is the person's ID.

#include "database.h"

#include <QAbstractTableModel>
#include <QList>

constexpr int kPersonListColumns = 7;

class PersonListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Deletes all rows, then reads the register in the given order. The rows read before
    // a database error stay. Returns DoListPersons' result.
    DbResult fill(const DbConnection& connection, int sortColumn, bool descending);
    // The row whose item data is the ID, or -1.
    int findId(int id) const;
    int idAt(int row) const;
    bool removeRowAt(int row);

    // The text of a cell as the list shows it.
    static QString cellText(const PersonListRow& row, int column);

  private:
    QList<PersonListRow> m_rows;
};
