// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/OptionButton.h"

OptionButton::OptionButton(int number, const QString& caption, EventTarget& events, QWidget* parent)
    : QRadioButton(caption, parent), m_number(number), m_events(events)
{
    setObjectName(QStringLiteral("Option%1").arg(number));
    setAccessibleName(caption);
    // Every click raises the event, also on the option that is on already.
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_events.raise([this](Form1Events& e) { e.optionClick(m_number); }); });
    // The Tab key stops only at the option that is on; the arrow keys move within the group.
    connect(this, &QAbstractButton::toggled, this, &OptionButton::updateTabStop);
    updateTabStop();
}

void OptionButton::updateTabStop()
{
    setFocusPolicy(isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void OptionButton::setValue(bool on)
{
    if (on) {
        setChecked(true);
        m_events.raiseFromCode([this](Form1Events& e) { e.optionClick(m_number); });
        return;
    }
    // An exclusive group never lets its checked button go by itself.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}
