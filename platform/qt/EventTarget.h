#pragma once

#include "platform/Controls.h"

// Where the window's controls send their events: the window's logic once it is attached,
// nowhere before.
class EventTarget
{
public:
    void attach(Form1Events* events) { m_events = events; }

    template <class F>
    void raise(F&& call)
    {
        if (m_events)
            call(*m_events);
    }

private:
    Form1Events* m_events = nullptr;
};
