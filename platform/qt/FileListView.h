#pragma once

#include "platform/Controls.h"

#include <QAbstractTableModel>
#include <QCursor>
#include <QTreeView>
#include <optional>
#include <vector>

class EventTarget;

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

// ListView1: the file list in report view with a single column.
class FileListView : public QTreeView, public ListViewControl
{
    Q_OBJECT
  public:
    FileListView(EventTarget& events, QWidget* parent);

    // ListViewControl
    int count() const override;
    QString itemText(int index) const override;
    void setItemText(int index, const QString& text) override;
    void add(const QString& text) override;
    void insert(int index, const QString& text) override;
    void remove(int index) override;
    void clear() override;
    ListItemId selectedItem() const override;
    ListItemId itemAt(int index) const override;
    int indexOf(ListItemId item) const override;
    void select(int index) override;
    void ensureVisible(int index) override;
    int hitTest(int x, int y) const override;
    void setFocus() override;
    int mousePointer() const override { return m_pointer; }
    void setMousePointer(int pointer) override;
    void setMouseIcon(const QString& iconFile) override;
    void setOleDragMode(int mode) override { m_oleDragMode = mode; }
    void addColumnHeader(const QString& text) override;
    void setColumnWidth(int column, int twips) override;

    int oleDragMode() const { return m_oleDragMode; }
    void setListToolTip(const QString& text);
    FileListModel& model() { return m_model; }
    // The pointer the list shows when the window's own pointer does not take over.
    std::optional<QCursor> ownCursor() const;

  signals:
    void pointerChanged();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void checkIndex(int index) const;
    void dragOver(QDropEvent* event);

    EventTarget& m_events;
    FileListModel m_model;
    int m_pointer = MousePointer::Default;
    std::optional<QCursor> m_icon;
    int m_oleDragMode = 0;
};

// The Windows virtual-key code of a Qt key, 0 when it has none.
int windowsKeyCode(int qtKey);
// Windows path text of the files a drop carries (local files only), in the order given.
DropData dropDataOf(const QMimeData* mime);
