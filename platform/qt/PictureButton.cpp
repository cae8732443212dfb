// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/PictureButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

PictureButton::PictureButton(const QString& caption, const QPixmap& picture, QWidget* parent)
    : PushButton(caption, parent), m_picture(picture)
{
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the bevel; the picture and the caption are
    // drawn by hand below it.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    const int margin = 3;
    const QRect area = rect().adjusted(margin, margin, -margin, -margin);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // Measures the caption wrapped to the inner width, which gives the height the text block
    // needs.
    const QRect textBounds = fontMetrics().boundingRect(area, flags, text());
    const int gap = 2;
    const int blockHeight = m_picture.height() + gap + textBounds.height();
    // Centres picture, gap and caption as one block: area height 50, picture 32 and text 14 give a
    // block of 48 and a top one pixel down, while a block taller than the area starts at the
    // area's top.
    int top = area.top() + std::max(0, (area.height() - blockHeight) / 2);
    if (isDown())
        top += 1;
    QPixmap picture = m_picture;
    // A disabled button shows the style's greyed version of the picture.
    if (!isEnabled())
        picture = style()->generatedIconPixmap(QIcon::Disabled, picture, &option);
    p.drawPixmap((width() - picture.width()) / 2, top, picture);
    const QRect textRect(area.left(), top + m_picture.height() + gap, area.width(), area.bottom() - top);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(textRect, flags, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
