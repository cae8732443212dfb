// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"

#include <QAbstractTableModel>
#include <vector>

// The entries of the file list: a text each, with an id that stays with the entry while other
// entries come and go. Rows are kept in one vector, so appending 100,000 entries costs no more
// than the vector's growth.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const { return int(m_items.size()); }
    const QString& text(int row) const { return m_items[size_t(row)].text; }
    ListItemId id(int row) const { return m_items[size_t(row)].id; }
    int rowOf(ListItemId id) const; // -1 when gone

    void setText(int row, const QString& text);
    void insert(int row, const QString& text);
    void remove(int row);
    void clear();
    void addHeader(const QString& text);
    int headerCount() const { return int(m_headers.size()); }
    void setToolTip(const QString& text) { m_toolTip = text; }

  private:
    struct Item
    {
        ListItemId id;
        QString text;
    };
    std::vector<Item> m_items;
    QStringList m_headers;
    QString m_toolTip;
    ListItemId m_nextId = 1;
};
