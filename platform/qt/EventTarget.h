// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"
#include "platform/RunTimeError.h"

#include <functional>

// Where the window's controls send their events: the window's logic once it is attached,
// nowhere before.
class EventTarget
{
  public:
    void attach(Form1Events* events) { m_events = events; }
    // Shows a run-time error that a handler without an error trap of its own let through.
    void setErrorHandler(std::function<void(const RunTimeError&)> handler) { m_onError = std::move(handler); }

    // An event the user caused.
    template <class F> void raise(F&& call)
    {
        if (!m_events)
            return;
        // An error must not unwind through the toolkit's event delivery, which would end the
        // program and lose the user's list: it is shown, and the window goes on.
        try {
            call(*m_events);
        } catch (const RunTimeError& error) {
            if (m_onError)
                m_onError(error);
        }
    }

    // The same event raised by the program itself (setting a value from code): as with the
    // original controls, an error of its handler reaches the code that set the value and its
    // own error trap. Nothing of the toolkit's event delivery lies in between.
    template <class F> void raiseFromCode(F&& call)
    {
        if (m_events)
            call(*m_events);
    }

  private:
    Form1Events* m_events = nullptr;
    std::function<void(const RunTimeError&)> m_onError;
};
