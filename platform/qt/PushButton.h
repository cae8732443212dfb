// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

// A push button that Enter presses while it has the focus, as Space does: users of the
// platform the window was designed for press a focused button with either key.
class PushButton : public QPushButton
{
    Q_OBJECT
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};
