// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FakeControls.h"

// Rows are 1-based. With rowHeight 16, y = 40 gives row 3, or 0 if that row is past the last item.
int FakeListView::hitTest(int, int y) const
{
    if (y < 0 || rowHeight <= 0)
        return 0;
    const int row = y / rowHeight + 1;
    return row <= count() ? row : 0;
}
