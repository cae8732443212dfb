// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FakeUi.h"

#include <cmath>

MsgBoxResult FakeUi::messageBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon, const QString& t)
{
    ShownMessage shown{text, buttons, icon, t};
    messages.append(shown);
    // The hook runs before an answer is taken, so it can inspect the box or queue an answer for
    // this very box in nextAnswers.
    if (onMessage)
        onMessage(shown);
    if (!nextAnswers.isEmpty())
        return nextAnswers.takeFirst();
    // Unscripted, a Yes/No box answers Yes and any other box answers Ok.
    return buttons == MsgBoxButtons::YesNo ? MsgBoxResult::Yes : MsgBoxResult::Ok;
}

QString FakeUi::inputBox(const QString& prompt, const QString& t, const QString& defaultText)
{
    inputBoxes.append({prompt, t, defaultText});
    if (!nextInputs.isEmpty())
        return nextInputs.takeFirst();
    return defaultText;
}

std::optional<QString> FakeUi::passwordBox(const QString& prompt, const QString& t)
{
    passwordBoxes.append({prompt, t});
    if (!nextPasswords.isEmpty())
        return nextPasswords.takeFirst();
    // No scripted password left reads as Cancel.
    return std::nullopt;
}

void FakeUi::processEvents()
{
    ++processEventsCalls;
    if (onProcessEvents) {
        // A handler run from here may process events again; do not recurse into it.
        auto hook = std::move(onProcessEvents);
        onProcessEvents = nullptr;
        hook();
        // A handler installed by the hook itself wins; otherwise the same hook is put back for the
        // next call.
        if (!onProcessEvents)
            onProcessEvents = std::move(hook);
    }
}

void FakeUi::processEventsFor(int maxMilliseconds)
{
    processEvents();
    // The clock moves only once it has been read: at 36000 s, a wait of 250 ms gives 36000.25.
    if (clockNow >= 0)
        clockNow = std::fmod(clockNow + maxMilliseconds / 1000.0, 86400.0);
}

double FakeUi::secondsSinceMidnight()
{
    // The first reading starts the clock at clockStart; each later one adds clockStep, wrapping at
    // midnight, so 86399.995 plus 0.01 gives about 0.005.
    if (clockNow < 0)
        clockNow = clockStart;
    else
        clockNow = std::fmod(clockNow + clockStep, 86400.0);
    return clockNow;
}

void FakeUi::endProgram()
{
    // Set before the throw, so a test can check it after catching ProgramEnded.
    ended = true;
    throw ProgramEnded();
}
