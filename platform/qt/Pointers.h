// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"

#include <QCursor>
#include <QString>
#include <optional>

class QWidget;

// A control's MousePointer and MouseIcon properties, and the pointer they ask it to show.
class PointerSetting
{
  public:
    int pointer() const { return m_pointer; }
    void setPointer(int pointer) { m_pointer = pointer; }
    // Loads a cursor or icon file, named by its Windows path, as the custom pointer. Raises
    // "File not found" when it cannot be loaded, and keeps the previous picture then.
    void setIcon(const QString& cursorFile);
    // The pointer asked for; nothing when the control shows its own (the default, or a custom
    // pointer without a picture).
    std::optional<QCursor> cursor() const;

  private:
    int m_pointer = MousePointer::Default;
    std::optional<QCursor> m_icon;
};

namespace Pointers {

// The window's own pointer, when it has one, shows over the whole window, its controls
// included (so the busy hourglass cannot be missed); otherwise each control shows its own:
// the list's area its own setting, the text box the text cursor.
void apply(QWidget& window, const PointerSetting& windowSetting, QWidget& listArea,
           const PointerSetting& listSetting, QWidget& textBox);

} // namespace Pointers
