// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Ui.h"

// The toolkit services on Qt: modal boxes over the active window, the event loop, the clock,
// the pointer and the program's own folder.
class QtUi : public Ui
{
  public:
    MsgBoxResult messageBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                            const QString& title = {}) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> passwordBox(const QString& prompt, const QString& title = {}) override;
    void processEvents() override;
    void processEventsFor(int maxMilliseconds) override;
    double secondsSinceMidnight() override;
    QPoint cursorPos() override;
    QString applicationFolder() const override;
    QString applicationTitle() const override { return m_title; }
    void setApplicationTitle(const QString& title) override { m_title = title; }
    [[noreturn]] void endProgram() override;

    // Message texts break lines at CR, LF or CR LF, as the system's message box does.
    static QString displayText(const QString& text);

  private:
    QString m_title;
};
