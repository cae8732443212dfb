// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/qt/PushButton.h"

#include <QPixmap>

// A push button with its picture above its caption, the caption wrapped to the button's width.
class PictureButton : public PushButton
{
    Q_OBJECT
  public:
    PictureButton(const QString& caption, const QPixmap& picture, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap m_picture;
};
