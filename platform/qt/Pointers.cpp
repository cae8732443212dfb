// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/Pointers.h"

#include "platform/HostPath.h"
#include "platform/RunTimeError.h"
#include "platform/qt/Pictures.h"

#include <QWidget>

namespace {

void show(QWidget& widget, const std::optional<QCursor>& cursor)
{
    // An empty cursor unsets the widget's own, so the widget shows its parent's pointer again.
    if (cursor)
        widget.setCursor(*cursor);
    else
        widget.unsetCursor();
}

} // namespace

void PointerSetting::setIcon(const QString& cursorFile)
{
    const std::optional<QString> host = HostPath::toHost(cursorFile);
    // A path with no host form and a file that will not load both end in the same error.
    std::optional<QCursor> cursor = host ? Pictures::loadPointer(*host) : std::nullopt;
    if (!cursor)
        throw RunTimeError::fileNotFound();
    m_icon = std::move(cursor);
}

std::optional<QCursor> PointerSetting::cursor() const
{
    switch (m_pointer) {
    case MousePointer::Arrow:
        return QCursor(Qt::ArrowCursor);
    case MousePointer::Hourglass:
        return QCursor(Qt::WaitCursor);
    case MousePointer::Custom:
        // Custom gives the loaded picture, or nothing if setIcon has never succeeded.
        return m_icon;
    default:
        // Default and any number not listed here fall through to nothing.
        return std::nullopt;
    }
}

void Pointers::apply(QWidget& window, const PointerSetting& windowSetting, QWidget& listArea,
                     const PointerSetting& listSetting, QWidget& textBox)
{
    show(window, windowSetting.cursor());
    const bool windowRules = windowSetting.pointer() != MousePointer::Default;
    // With the window's pointer in force the list area is unset, so it inherits the window's
    // pointer.
    show(listArea, windowRules ? std::nullopt : listSetting.cursor());
    if (windowRules)
        textBox.unsetCursor();
    else
        textBox.setCursor(Qt::IBeamCursor);
}
