// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"
#include "platform/qt/EventTarget.h"

#include <QLineEdit>

// Text1, the output-folder box.
class TextBox : public QLineEdit, public TextBoxControl
{
    Q_OBJECT
  public:
    TextBox(EventTarget& events, QWidget* parent);
    QString text() const override { return QLineEdit::text(); }
    void setText(const QString& text) override;

  private:
    EventTarget& m_events;
    // True only while setText changes the text, so the textChanged handler raises nothing and
    // setText raises the change once itself.
    bool m_settingText = false;
};
