// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"

#include <QString>

class ErrorReporter;
class Ui;

// Rearranging and trimming the list: Move Up, Move Down, Clear List, removal by double-click
// or Delete, reordering by dragging entries, and the pointers shown over the window.
// Every editing operation does nothing while the window is busy (hourglass).
class ListEditing
{
  public:
    static inline const QString kMoveUpLocation =
        QStringLiteral("in Quennet2021/08/31.Form1.PushButton3_Click ");
    static inline const QString kMoveDownLocation =
        QStringLiteral("in Quennet2021/08/31.Form1.PushButton5_Click ");
    static inline const QString kClearLocation =
        QStringLiteral("in Quennet2021/08/31.Form1.PushButton6_Click ");
    static inline const QString kDragIconFile = QStringLiteral("\\drag.ico");
    static constexpr int kDeleteKey = 46;
    // Screen rows (pixels) above and below which a swap scrolls the neighbouring entry into view.
    static constexpr int kScrollUpAbove = 305;
    static constexpr int kScrollDownFrom = 365;

    ListEditing(WindowControl& window, ListViewControl& list, Ui& ui, ErrorReporter& reporter)
        : m_window(window), m_list(list), m_ui(ui), m_reporter(reporter)
    {
    }

    void PushButton3_Click(); // Move Up
    void PushButton5_Click(); // Move Down
    void PushButton6_Click(); // Clear List
    void ListView1_DblClick();
    void ListView1_KeyDown(int keyCode);
    void ListView1_ItemClick();
    void ListView1_MouseDown();
    void ListView1_MouseMove(int x, int y);
    void ListView1_MouseUp();
    // The pointer moved over a control that has a pointer of its own: the hand over buttons,
    // the default pointer elsewhere; the hourglass stays while the window is busy.
    void MouseMoveOver(HoverTarget target);

    bool dragButtonDown() const { return m_dragButtonDown; }
    ListItemId dragItem() const { return m_dragItem; }

  private:
    void removeSelected();

    WindowControl& m_window;
    ListViewControl& m_list;
    Ui& m_ui;
    ErrorReporter& m_reporter;

    bool m_dragButtonDown = false;
    ListItemId m_dragItem = kNoItem;
    ListItemId m_hoverItem = kNoItem;
};
