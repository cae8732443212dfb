// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"
#include "platform/qt/FileListModel.h"
#include "platform/qt/Pointers.h"

#include <QTreeView>

class EventTarget;

// ListView1: the file list in report view with a single column.
class FileListView : public QTreeView, public ListViewControl
{
    Q_OBJECT
  public:
    // Only a reference to events is kept, so it must outlive the view.
    FileListView(EventTarget& events, QWidget* parent);

    // ListViewControl
    int count() const override;
    // Indexes count from 1; an index outside 1..count() raises the list-index error.
    QString itemText(int index) const override;
    void setItemText(int index, const QString& text) override;
    void add(const QString& text) override;
    // Also takes count()+1, which appends.
    void insert(int index, const QString& text) override;
    void remove(int index) override;
    void clear() override;
    // kNoItem when no entry is selected.
    ListItemId selectedItem() const override;
    ListItemId itemAt(int index) const override;
    // 0 when the item is no longer in the list.
    int indexOf(ListItemId item) const override;
    void select(int index) override;
    void ensureVisible(int index) override;
    // The 1-based index of the entry under the viewport point, 0 over empty space.
    int hitTest(int x, int y) const override;
    void setFocus() override;
    int mousePointer() const override { return m_pointer.pointer(); }
    void setMousePointer(int pointer) override;
    void setMouseIcon(const QString& iconFile) override;
    // The mode is only stored and read back by oleDragMode; the view's own drag and drop handlers
    // do not read it.
    void setOleDragMode(int mode) override { m_oleDragMode = mode; }
    void addColumnHeader(const QString& text) override;
    // The column counts from 1 among those with a header, and the width is in twips.
    void setColumnWidth(int column, int twips) override;

    int oleDragMode() const { return m_oleDragMode; }
    void setListToolTip(const QString& text);
    // Changes made through the model bypass the 1-based index checks of this class.
    FileListModel& model() { return m_model; }
    // The pointer the list shows when the window's own pointer does not take over.
    const PointerSetting& pointerSetting() const { return m_pointer; }

  signals:
    // Emitted after the list's pointer or pointer icon changes, so the window can apply all
    // pointers again.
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
    // Throws the list-index error unless index lies in 1..count().
    void checkIndex(int index) const;
    // Shared by enter and move events, so both ask the handler whether the drop is allowed.
    void dragOver(QDropEvent* event);

    EventTarget& m_events;
    // Installed as the view's model in the constructor; the view owns it.
    FileListModel m_model;
    PointerSetting m_pointer;
    int m_oleDragMode = 0;
};
