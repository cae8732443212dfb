// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/FileListModel.h"

#include <algorithm>

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, and no entry has rows beneath it.
    return parent.isValid() ? 0 : count();
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    // Entries show in the first column; without a header the report view shows nothing.
    return parent.isValid() ? 0 : std::max<int>(1, int(m_headers.size()));
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // An index for a row past the end yields an empty value instead of reading beyond the vector.
    if (!index.isValid() || index.row() >= count())
        return {};
    if (index.column() == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return text(index.row());
    // When a tooltip is set, every cell gives the same text, whatever its column.
    if (role == Qt::ToolTipRole && !m_toolTip.isEmpty())
        return m_toolTip;
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // A column without a header text, as the single placeholder column before addHeader, shows an
    // empty caption.
    return section < m_headers.size() ? QVariant(m_headers[section]) : QVariant(QString());
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    // Without ItemIsEditable, no entry can be edited in place through the view.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

int FileListModel::rowOf(ListItemId id) const
{
    // kNoItem is answered with -1 without a search; any other id takes a linear scan, so the cost
    // grows with the list's length.
    if (id == kNoItem)
        return -1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return int(i);
    }
    return -1;
}

void FileListModel::setText(int row, const QString& text)
{
    // The row is not checked here; it must lie in 0..count()-1, which FileListView checks before
    // calling.
    m_items[size_t(row)].text = text;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DisplayRole});
}

void FileListModel::insert(int row, const QString& text)
{
    beginInsertRows({}, row, row);
    // Each new entry takes the next id and m_nextId is never reset, even by clear(), so an id is
    // never given twice and rowOf still finds the entry after rows above it move.
    m_items.insert(m_items.begin() + row, Item{m_nextId++, text});
    endInsertRows();
}

void FileListModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

void FileListModel::clear()
{
    beginResetModel();
    m_items.clear();
    // A list of 100,000 entries gives back its storage instead of keeping the vector's capacity.
    m_items.shrink_to_fit();
    endResetModel();
}

void FileListModel::addHeader(const QString& text)
{
    // The first header replaces the placeholder column the view always has.
    if (m_headers.isEmpty()) {
        m_headers.append(text);
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return;
    }
    // The current header count is the new column's index: with one header the new column is 1.
    // This branch runs only from the second header on, because columnCount already reports one
    // column when no header exists.
    const int column = int(m_headers.size());
    beginInsertColumns({}, column, column);
    m_headers.append(text);
    endInsertColumns();
}
