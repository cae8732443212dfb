// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/PushButton.h"

#include <QKeyEvent>

void PushButton::keyPressEvent(QKeyEvent* event)
{
    // The toolkit presses a button on Enter only when it is a dialog's default candidate, which
    // would also draw it as one; the press alone is wanted here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
