/*
 * Keeps a copy of the register in memory and answers a view's questions about cells, headings and
 * IDs from it. A fill replaces the whole copy with rows that the database code hands over one by
 * one; removing a row changes only the copy, not the database. Row numbers shift with each fill or
 * removal, so a person is found again by ID.
 */
#include "personlist.h"

#include "pstrings.h"

int PersonListModel::rowCount(const QModelIndex& parent) const
{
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
        // Code 1 shows text 42 and code 2 text 41; another code leaves the cell empty.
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
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant PersonListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Text numbers in the column order of cellText, so both must change together; the date in
    // column 2 takes 24.
    static const int headings[kPersonListColumns] = {17, 18, 24, 19, 20, 21, 22};
    if (orientation == Qt::Horizontal && section >= 0 && section < kPersonListColumns) {
        if (role == Qt::DisplayRole)
            return pStr(headings[section]);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

DbResult PersonListModel::fill(const DbConnection& connection, int sortColumn, bool descending)
{
    // The reset spans the whole read and also ends after a database error, so views then reload
    // whatever rows arrived.
    beginResetModel();
    m_rows.clear();
    DbResult result = DoListPersons(
        connection,
        [this](const PersonListRow& row) {
            m_rows.append(row);
            // Returning false here would end the read early.
            return true;
        },
        sortColumn, descending);
    endResetModel();
    return result;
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
    // A row outside the list, such as -1 from findId, gives 0.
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
