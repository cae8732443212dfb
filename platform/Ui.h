// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPoint>
#include <QString>
#include <optional>

enum class MsgBoxButtons
{
    Ok,
    YesNo
};
enum class MsgBoxIcon
{
    None,
    Exclamation
};
enum class MsgBoxResult
{
    Ok,
    Yes,
    No
};

// The toolkit services that are not controls of the window.
class Ui
{
  public:
    virtual ~Ui() = default;

    // A modal message box. An empty title shows the application title.
    virtual MsgBoxResult messageBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                                    const QString& title = {}) = 0;
    // The system input box: the answer, or "" when cancelled. An empty title shows the
    // application title.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // A modal box that asks for a password: the prompt, an entry that shows no character of
    // what is typed, OK and Cancel. The answer (possibly empty), or nothing when cancelled or
    // when nobody can answer. Nothing typed is kept, shown or written anywhere. An empty title
    // shows the application title.
    virtual std::optional<QString> passwordBox(const QString& prompt, const QString& title = {}) = 0;

    // Lets the window process its pending events once.
    virtual void processEvents() = 0;
    // Processes pending events, waiting up to maxMilliseconds for one to arrive; returns
    // early once something was processed.
    virtual void processEventsFor(int maxMilliseconds) = 0;
    // The time of day in seconds since midnight, with its fraction.
    virtual double secondsSinceMidnight() = 0;

    // The pointer's position on the screen, in pixels.
    virtual QPoint cursorPos() = 0;

    // The folder of the executable as Windows path text, without a trailing backslash.
    virtual QString applicationFolder() const = 0;
    virtual QString applicationTitle() const = 0;
    virtual void setApplicationTitle(const QString& title) = 0;

    // Ends the program at once: no unload handling, nothing saved.
    [[noreturn]] virtual void endProgram() = 0;
};
