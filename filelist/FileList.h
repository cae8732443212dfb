// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class ListViewControl;
class WindowControl;

// The file list lives in the list control itself: each entry's text is a workbook path, its
// position is its export order, and the same path may stand more than once.

// True when an entry's text equals text exactly (letter case counts).
bool IsInList(const ListViewControl& list, const QString& text);

// The window is busy (an export run or a folder scan is working) while it shows the hourglass.
bool IsBusy(const WindowControl& window);
