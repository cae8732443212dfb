// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/TextBox.h"

#include <QScopedValueRollback>

TextBox::TextBox(EventTarget& events, QWidget* parent) : QLineEdit(parent), m_events(events)
{
    setObjectName(QStringLiteral("Text1"));
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_settingText)
            m_events.raise([](Form1Events& e) { e.text1Change(); });
    });
}

void TextBox::setText(const QString& text)
{
    if (text == QLineEdit::text())
        return;
    // The change event of a text set from code is raised here, outside the toolkit's signal,
    // so that an error of its handler can reach the code that set the text.
    {
        const QScopedValueRollback setting(m_settingText, true);
        QLineEdit::setText(text);
    }
    m_events.raiseFromCode([](Form1Events& e) { e.text1Change(); });
}
