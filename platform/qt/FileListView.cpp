#include "platform/qt/FileListView.h"

#include "platform/Ansi.h"
#include "platform/HostPath.h"
#include "platform/RunTimeError.h"
#include "platform/qt/EventTarget.h"
#include "platform/qt/Pictures.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>

// ---- FileListModel ----

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    // Entries show in the first column; without a header the report view shows nothing.
    return parent.isValid() ? 0 : std::max<int>(1, int(m_headers.size()));
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (index.column() == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return text(index.row());
    if (role == Qt::ToolTipRole && !m_toolTip.isEmpty())
        return m_toolTip;
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section < m_headers.size() ? QVariant(m_headers[section]) : QVariant(QString());
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

int FileListModel::rowOf(ListItemId id) const
{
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
    m_items[size_t(row)].text = text;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DisplayRole});
}

void FileListModel::insert(int row, const QString& text)
{
    beginInsertRows({}, row, row);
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
    const int column = int(m_headers.size());
    beginInsertColumns({}, column, column);
    m_headers.append(text);
    endInsertColumns();
}

// ---- FileListView ----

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
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setSectionsMovable(false);
    header()->setSortIndicatorShown(false);
    header()->setSectionsClickable(false);
    // No header text until the start-up adds the column.
    header()->setVisible(true);
}

void FileListView::checkIndex(int index) const
{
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
    return m_model.text(index - 1);
}

void FileListView::setItemText(int index, const QString& text)
{
    checkIndex(index);
    m_model.setText(index - 1, text);
}

void FileListView::add(const QString& text)
{
    m_model.insert(m_model.count(), text);
}

void FileListView::insert(int index, const QString& text)
{
    if (index < 1 || index > m_model.count() + 1)
        throw RunTimeError::listIndexOutOfBounds();
    m_model.insert(index - 1, text);
}

void FileListView::remove(int index)
{
    checkIndex(index);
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
    return m_model.id(rows.first().row());
}

ListItemId FileListView::itemAt(int index) const
{
    checkIndex(index);
    return m_model.id(index - 1);
}

int FileListView::indexOf(ListItemId item) const
{
    return m_model.rowOf(item) + 1;
}

void FileListView::select(int index)
{
    checkIndex(index);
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
    return index.isValid() ? index.row() + 1 : 0;
}

void FileListView::setFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
}

void FileListView::setMousePointer(int pointer)
{
    m_pointer = pointer;
    emit pointerChanged();
}

void FileListView::setMouseIcon(const QString& iconFile)
{
    const std::optional<QString> host = HostPath::toHost(iconFile);
    std::optional<QCursor> cursor = host ? Pictures::loadPointer(*host) : std::nullopt;
    if (!cursor)
        throw RunTimeError::fileNotFound();
    m_icon = std::move(cursor);
    emit pointerChanged();
}

std::optional<QCursor> FileListView::ownCursor() const
{
    switch (m_pointer) {
    case MousePointer::Arrow:
        return QCursor(Qt::ArrowCursor);
    case MousePointer::Hourglass:
        return QCursor(Qt::WaitCursor);
    case MousePointer::Custom:
        return m_icon;
    default:
        return std::nullopt;
    }
}

void FileListView::addColumnHeader(const QString& text)
{
    m_model.addHeader(text);
}

void FileListView::setColumnWidth(int column, int twips)
{
    if (column < 1 || column > m_model.headerCount())
        throw RunTimeError::listIndexOutOfBounds();
    header()->resizeSection(column - 1, qRound(twips / 15.0));
}

void FileListView::setListToolTip(const QString& text)
{
    setToolTip(text);
    viewport()->setToolTip(text);
    m_model.setToolTip(text);
}

void FileListView::mousePressEvent(QMouseEvent* event)
{
    m_events.raise([](Form1Events& e) { e.listMouseDown(); });
    QTreeView::mousePressEvent(event);
    // An entry is clicked with the left button; other buttons only press.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        m_events.raise([](Form1Events& e) { e.listItemClick(); });
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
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
    QTreeView::mouseReleaseEvent(event);
    m_events.raise([](Form1Events& e) { e.listMouseUp(); });
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    m_events.raise([](Form1Events& e) { e.listDblClick(); });
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    const int code = windowsKeyCode(event->key());
    if (code != 0)
        m_events.raise([code](Form1Events& e) { e.listKeyDown(code); });
    QTreeView::keyPressEvent(event);
}

void FileListView::dragOver(QDropEvent* event)
{
    const DropData data = dropDataOf(event->mimeData());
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
    const DropData data = dropDataOf(event->mimeData());
    event->acceptProposedAction();
    m_events.raise([&](Form1Events& e) { e.oleDragDrop(data); });
}

int windowsKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Menu:
        return 93;
    default:
        return 0;
    }
}

// The host path a dropped file URL names, read from its bytes: toLocalFile() would show a byte
// that is not UTF-8 as U+FFFD, a valid character that names another file, where the ANSI code
// page shows "?", which names nothing.
namespace {
QString hostPathOf(const QUrl& url)
{
    if (!url.host().isEmpty())
        return url.toLocalFile(); // a network share, which names nothing here anyway
    return Ansi::decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}
} // namespace

DropData dropDataOf(const QMimeData* mime)
{
    DropData data;
    if (!mime || !mime->hasUrls())
        return data;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        QString host = hostPathOf(url);
        // A folder dragged from a file manager may come with a trailing slash; the shell's file
        // list names folders without one.
        while (host.size() > 1 && host.endsWith(u'/'))
            host.chop(1);
        data.files.append(HostPath::fromHost(host));
    }
    data.hasFiles = !data.files.isEmpty();
    return data;
}
