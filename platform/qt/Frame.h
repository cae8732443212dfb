// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"

#include <QGroupBox>

// A frame of the window: a box, captioned or not, around a group of controls.
class Frame : public QGroupBox, public FrameControl
{
    Q_OBJECT
  public:
    Frame(const QString& caption, QWidget* parent);
    bool enabled() const override { return isEnabled(); }
    void setEnabled(bool enabled) override { QGroupBox::setEnabled(enabled); }

  protected:
    // A plain frame on the window's own background, its caption set into the top line, unless
    // a skin decides the look.
    void paintEvent(QPaintEvent* event) override;
};
