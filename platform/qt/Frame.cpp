// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/Frame.h"

#include <QPainter>

Frame::Frame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    setAccessibleName(caption);
}

void Frame::paintEvent(QPaintEvent* event)
{
    // When the window carries a style sheet, as a loaded skin sets, the group box paints itself by
    // that sheet instead of the drawing below.
    if (!window()->styleSheet().isEmpty()) {
        QGroupBox::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QFontMetrics metrics(font());
    // The top line of the box runs through the middle of the caption's height; without a caption
    // it lies at the very top.
    const int top = title().isEmpty() ? 0 : metrics.height() / 2;
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawRect(QRect(0, top, width() - 1, height() - 1 - top));
    if (title().isEmpty())
        return;
    // The caption's rectangle, 6 pixels in and 6 wider than its text, is filled with the
    // background first, cutting a gap in the top line for the text.
    const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 6, metrics.height());
    p.fillRect(caption, palette().color(backgroundRole()));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(caption, Qt::AlignCenter, title());
}
