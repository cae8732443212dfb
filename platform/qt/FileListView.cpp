// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/FileListView.h"

#include "platform/RunTimeError.h"
#include "platform/qt/DropTranslation.h"
#include "platform/qt/EventTarget.h"
#include "platform/qt/KeyCodes.h"
#include "platform/qt/Twips.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

// The model lives inside the view and is shown as a flat list of whole rows, one selectable at a
// time, with no editing and no dragging out, while drops are accepted.
FileListView::FileListView(EventTarget& events, QWidget* parent) : QTreeView(parent), m_events(events)
{
    setModel(&m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(true);
    // Drag events reach the scroll area's viewport, not the view itself, so the viewport must
    // accept drops too or the drag handlers below never run.
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With tracking on, moves arrive without a button held, so the hover and mouse-move events
    // fire on every move.
    setMouseTracking(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setSectionsMovable(false);
    header()->setSortIndicatorShown(false);
    // Columns change width only by setColumnWidth or by dragging a section edge; clicking a header
    // neither sorts nor moves columns.
    header()->setSectionsClickable(false);
    // No header text until the start-up adds the column.
    header()->setVisible(true);
}

void FileListView::checkIndex(int index) const
{
    // Indexes count from 1 as the list control counts them: with 3 entries, 1 to 3 are valid, and
    // 0 or 4 raise the list-index error.
    if (index < 1 || index > m_model.count())
        throw RunTimeError::listIndexOutOfBounds();
}

int FileListView::count() const
{
    return m_model.count();
}

QString FileListView::itemText(int index) const
{
    checkIndex(index);
    // Index 1 is model row 0.
    return m_model.text(index - 1);
}

void FileListView::setItemText(int index, const QString& text)
{
    checkIndex(index);
    m_model.setText(index - 1, text);
}

void FileListView::add(const QString& text)
{
    // Appending is inserting at row count(), after the last entry; it never throws.
    m_model.insert(m_model.count(), text);
}

void FileListView::insert(int index, const QString& text)
{
    // Inserting allows one past the end, which appends: with 3 entries, index 4 appends and index
    // 5 raises the list-index error.
    if (index < 1 || index > m_model.count() + 1)
        throw RunTimeError::listIndexOutOfBounds();
    m_model.insert(index - 1, text);
}

void FileListView::remove(int index)
{
    checkIndex(index);
    // Read before the row goes, while the selection still names it; afterwards the entry and its
    // id are gone.
    const bool wasSelected = selectedItem() == m_model.id(index - 1);
    m_model.remove(index - 1);
    // The view would hand the selection on to a neighbour; the list control leaves none.
    if (wasSelected)
        selectionModel()->clearSelection();
}

void FileListView::clear()
{
    m_model.clear();
}

ListItemId FileListView::selectedItem() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return kNoItem;
    // With single selection there is at most one selected row; its id, not its row, is handed out,
    // as the id stays valid while entries move.
    return m_model.id(rows.first().row());
}

ListItemId FileListView::itemAt(int index) const
{
    checkIndex(index);
    return m_model.id(index - 1);
}

int FileListView::indexOf(ListItemId item) const
{
    // rowOf gives -1 for an item that is gone, so the answer is then 0, which names no entry.
    return m_model.rowOf(item) + 1;
}

void FileListView::select(int index)
{
    checkIndex(index);
    // ClearAndSelect with Rows drops any earlier selection and selects the whole row, and the
    // focus row moves there as well.
    selectionModel()->setCurrentIndex(m_model.index(index - 1, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::ensureVisible(int index)
{
    checkIndex(index);
    scrollTo(m_model.index(index - 1, 0), QAbstractItemView::EnsureVisible);
}

int FileListView::hitTest(int x, int y) const
{
    const QModelIndex index = indexAt(QPoint(x, y));
    // The point is read in the viewport's coordinates, as indexAt reads it; over empty space below
    // the entries the answer is 0.
    return index.isValid() ? index.row() + 1 : 0;
}

void FileListView::setFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
}

void FileListView::setMousePointer(int pointer)
{
    m_pointer.setPointer(pointer);
    // The window listens for this and applies all pointers again, since its own pointer may take
    // over from the list's.
    emit pointerChanged();
}

void FileListView::setMouseIcon(const QString& iconFile)
{
    m_pointer.setIcon(iconFile);
    emit pointerChanged();
}

void FileListView::addColumnHeader(const QString& text)
{
    m_model.addHeader(text);
}

void FileListView::setColumnWidth(int column, int twips)
{
    // Columns count from 1 among those with a header; the width comes in twips and is converted to
    // pixels.
    if (column < 1 || column > m_model.headerCount())
        throw RunTimeError::listIndexOutOfBounds();
    header()->resizeSection(column - 1, Twips::toPixels(twips));
}

void FileListView::setListToolTip(const QString& text)
{
    // The same text is set on the widget, its viewport and the model, so it shows over the frame,
    // the empty area and each entry alike.
    setToolTip(text);
    viewport()->setToolTip(text);
    m_model.setToolTip(text);
}

void FileListView::mousePressEvent(QMouseEvent* event)
{
    // Raised before the view handles the press, so the handler still sees the selection as it was
    // before the click.
    m_events.raise([](Form1Events& e) { e.listMouseDown(); });
    QTreeView::mousePressEvent(event);
    // An entry is clicked with the left button; other buttons only press.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        m_events.raise([](Form1Events& e) { e.listItemClick(); });
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Each raise catches its own handler's error, so a failing hover handler does not stop the
    // mouse-move handler.
    m_events.raise([&](Form1Events& e) { e.mouseMoveOver(HoverTarget::List); });
    m_events.raise([&](Form1Events& e) { e.listMouseMove(pos.x(), pos.y()); });
    // With a button held the entries are reordered by the handlers; the view's own
    // drag-selection would fight them.
    if (event->buttons() == Qt::NoButton)
        QTreeView::mouseMoveEvent(event);
    else
        event->accept();
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The view finishes the release first, so the handler sees the settled selection.
    QTreeView::mouseReleaseEvent(event);
    m_events.raise([](Form1Events& e) { e.listMouseUp(); });
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    // The base handler runs first, so the double-clicked row is already selected when the handler
    // runs.
    m_events.raise([](Form1Events& e) { e.listDblClick(); });
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    // A key with no Windows code raises nothing but still reaches the view, so arrow keys and the
    // like keep moving the selection.
    const int code = windowsKeyCode(event->key());
    if (code != 0)
        m_events.raise([code](Form1Events& e) { e.listKeyDown(code); });
    QTreeView::keyPressEvent(event);
}

void FileListView::dragOver(QDropEvent* event)
{
    const DropData data = dropDataOf(event->mimeData());
    // effect starts as the toolkit's proposed action; the drop is refused only when it equals
    // DropEffect::None after the handler has run.
    int effect = int(event->proposedAction());
    m_events.raise([&](Form1Events& e) { e.oleDragOver(data, effect); });
    if (effect == DropEffect::None) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    } else {
        event->acceptProposedAction();
    }
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering and moving go through the same check, so the handler decides on entry as well as on
    // each move.
    dragOver(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    dragOver(event);
}

void FileListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void FileListView::dropEvent(QDropEvent* event)
{
    // The file list is built again from the drop's own data; nothing is kept from the drag-over
    // calls.
    const DropData data = dropDataOf(event->mimeData());
    // The drop is accepted before the handler runs; an error the handler raises does not change
    // what the source is told.
    event->acceptProposedAction();
    m_events.raise([&](Form1Events& e) { e.oleDragDrop(data); });
}
