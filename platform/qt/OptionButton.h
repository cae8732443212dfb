// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"
#include "platform/qt/EventTarget.h"

#include <QRadioButton>

// An option button of one frame; the options of a frame form one group.
class OptionButton : public QRadioButton, public OptionButtonControl
{
    Q_OBJECT
  public:
    OptionButton(int number, const QString& caption, EventTarget& events, QWidget* parent);
    bool value() const override { return isChecked(); }
    void setValue(bool on) override;

  private:
    void updateTabStop();

    const int m_number;
    EventTarget& m_events;
};
