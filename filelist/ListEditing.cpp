// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/ListEditing.h"

#include "common/Trap.h"
#include "filelist/FileList.h"
#include "platform/Ui.h"

// The move buttons shift the selected entry one place by inserting a copy of its text and removing
// the original. Dragging reorders entries by swapping the texts of the dragged and the hovered
// entries. ItemClick records the dragged entry in m_dragItem, MouseDown sets m_dragButtonDown,
// each MouseMove swaps and moves m_dragItem along with the text, and MouseUp clears the flag.
void ListEditing::PushButton3_Click()
{
    Trap trap(m_reporter, kMoveUpLocation);
    if (trap.test(100, [&] { return IsBusy(m_window); }))
        return;
    if (trap.test(102, [&] { return m_list.count() == 0; }))
        return;
    int i = 0;
    trap.step(104, [&] { i = m_list.indexOf(m_list.selectedItem()); });
    if (i == 0)
        return; // nothing selected: there is no entry to move
    // Entry 1 cannot move up, so only the focus goes back to the list.
    if (trap.test(106, [&] { return i < 2; })) {
        trap.step(118, [&] { m_list.setFocus(); });
        return;
    }
    // A move replaces the entry by a copy of its text one place further on.
    trap.step(108, [&] { m_list.insert(i - 1, m_list.itemText(i)); });
    // Inserting at i - 1 pushed the original down to i + 1. For example, with C selected at 3 in A
    // B C D, the copy makes A C B C D, and removing 4 leaves A C B D with entry 2 selected.
    trap.step(110, [&] { m_list.remove(i + 1); });
    trap.step(112, [&] { m_list.select(i - 1); });
    trap.step(114, [&] { m_list.ensureVisible(i - 1); });
    trap.step(116, [&] { m_list.setFocus(); });
}

void ListEditing::PushButton5_Click()
{
    Trap trap(m_reporter, kMoveDownLocation);
    if (trap.test(100, [&] { return IsBusy(m_window); }))
        return;
    if (trap.test(102, [&] { return m_list.count() == 0; }))
        return;
    int i = 0;
    trap.step(104, [&] { i = m_list.indexOf(m_list.selectedItem()); });
    if (i == 0)
        return;
    // The last entry, with i equal to count, cannot move down.
    if (trap.test(106, [&] { return i >= m_list.count(); })) {
        trap.step(118, [&] { m_list.setFocus(); });
        return;
    }
    // Inserting at i + 2 puts the copy after the next entry and leaves the original at i. For
    // example, B at 2 in A B C D gives A B C B D, then A C B D, and entry 3 is selected.
    trap.step(108, [&] { m_list.insert(i + 2, m_list.itemText(i)); });
    trap.step(110, [&] { m_list.remove(i); });
    trap.step(112, [&] { m_list.select(i + 1); });
    trap.step(114, [&] { m_list.ensureVisible(i + 1); });
    trap.step(116, [&] { m_list.setFocus(); });
}

void ListEditing::PushButton6_Click()
{
    Trap trap(m_reporter, kClearLocation);
    trap.step(100, [&] {
        if (!IsBusy(m_window))
            m_list.clear();
    });
}

void ListEditing::removeSelected()
{
    if (IsBusy(m_window) || m_list.count() == 0)
        return;
    const int i = m_list.indexOf(m_list.selectedItem());
    if (i > 0)
        m_list.remove(i);
}

void ListEditing::ListView1_DblClick()
{
    ignoringErrors([&] { removeSelected(); });
}

void ListEditing::ListView1_KeyDown(int keyCode)
{
    if (keyCode == kDeleteKey)
        ignoringErrors([&] { removeSelected(); });
}

void ListEditing::ListView1_ItemClick()
{
    // The picture is read afresh at every click; without it the current pointer stays.
    ignoringErrors([&] {
        m_list.setMouseIcon(m_ui.applicationFolder() + kDragIconFile);
        m_list.setMousePointer(MousePointer::Custom);
    });
    // Reordering is done by swapping texts under the pointer, never by a drag out of the list.
    ignoringErrors([&] { m_list.setOleDragMode(0); });
    // An id rather than an index, so it still names the same entry after other entries are
    // inserted or removed.
    m_dragItem = m_list.selectedItem();
}

void ListEditing::ListView1_MouseDown()
{
    m_dragButtonDown = true;
}

void ListEditing::ListView1_MouseMove(int x, int y)
{
    // Any move over the list restores the default pointer, except while the hourglass shows.
    if (!IsBusy(m_window))
        m_window.setMousePointer(MousePointer::Default);
    if (!m_dragButtonDown)
        return;
    ignoringErrors([&] {
        const int hoverIndex = m_list.hitTest(x, y);
        m_hoverItem = hoverIndex > 0 ? m_list.itemAt(hoverIndex) : kNoItem;
        const int dragIndex = m_dragItem == kNoItem ? 0 : m_list.indexOf(m_dragItem);
        // A dragged entry that has since been removed drags nothing.
        if (hoverIndex > 0 && dragIndex > 0 && m_list.itemText(dragIndex) != m_list.itemText(hoverIndex)) {
            // Reaching here needs different texts, so hovering over the dragged entry itself, or
            // over a duplicate path, swaps nothing.
            const QString kept = m_list.itemText(dragIndex);
            m_list.setItemText(dragIndex, m_list.itemText(hoverIndex));
            m_list.setItemText(hoverIndex, kept);
            m_list.select(hoverIndex);
            // The dragged text now sits in the hovered entry, so the drag continues from that
            // entry.
            m_dragItem = m_hoverItem;

            // The limits are fixed rows of the screen, not of the list.
            const int screenY = m_ui.cursorPos().y();
            // Above 305 the entry before the hovered one is scrolled into view, and from 365 down
            // the entry after it; between the two nothing scrolls. Both index checks keep the
            // target within 1..count.
            if (screenY < kScrollUpAbove) {
                if (hoverIndex >= 2)
                    m_list.ensureVisible(hoverIndex - 1);
            } else if (screenY >= kScrollDownFrom) {
                if (m_list.count() >= hoverIndex + 1)
                    m_list.ensureVisible(hoverIndex + 1);
            }
        }
    });
    m_hoverItem = kNoItem;
}

void ListEditing::ListView1_MouseUp()
{
    m_dragButtonDown = false;
    // The list shows the arrow again in place of the drag icon set at ItemClick.
    ignoringErrors([&] { m_list.setMousePointer(MousePointer::Arrow); });
}

void ListEditing::MouseMoveOver(HoverTarget target)
{
    if (IsBusy(m_window))
        return;
    // All eight push buttons get the custom pointer; frames, options, the window and the list get
    // the default.
    switch (target) {
    case HoverTarget::PushButton1:
    case HoverTarget::PushButton2:
    case HoverTarget::PushButton3:
    case HoverTarget::PushButton4:
    case HoverTarget::PushButton5:
    case HoverTarget::PushButton6:
    case HoverTarget::PushButton7:
    case HoverTarget::PushButton8:
        m_window.setMousePointer(MousePointer::Custom);
        break;
    default:
        m_window.setMousePointer(MousePointer::Default);
        break;
    }
}
