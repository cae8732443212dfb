// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/FileList.h"

#include "platform/Controls.h"

// IsInList checks every index from 1 to count with no early exit. IsBusy is true only while the
// window's pointer is the hourglass.
bool IsInList(const ListViewControl& list, const QString& text)
{
    bool found = false;
    const int count = list.count();
    for (int i = 1; i <= count; ++i) {
        if (list.itemText(i) == text)
            found = true;
    }
    return found;
}

bool IsBusy(const WindowControl& window)
{
    return window.mousePointer() == MousePointer::Hourglass;
}
