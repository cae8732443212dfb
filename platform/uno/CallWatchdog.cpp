// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/CallWatchdog.h"

#include "platform/uno/EngineLog.h"

#include <csignal>

// Runs one background thread that sleeps on a condition variable until the outer call's deadline.
// When that deadline passes unchanged, the thread marks the call fired and kills the watched
// process group and process. enter and leave keep a nesting depth under the mutex, so only the
// outermost call arms or clears the deadline. The destructor sets m_quit, wakes the thread and
// joins it.
CallWatchdog::CallWatchdog() : m_thread([this] { loop(); }) {}

CallWatchdog::~CallWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CallWatchdog::enter(pid_t pid, std::chrono::milliseconds limit)
{
    std::lock_guard lock(m_mutex);
    // Only the outermost enter resets fired and arms the deadline; nested calls just count and run
    // under the outer limit.
    if (m_depth++ == 0) {
        m_fired = false;
        m_limit = limit;
        m_watchedPid = pid;
        m_deadline = std::chrono::steady_clock::now() + limit;
    }
    // Wakes the loop so it starts waiting on the new deadline instead of sleeping without one.
    m_wake.notify_all();
}

void CallWatchdog::leave()
{
    std::lock_guard lock(m_mutex);
    // When the outer call leaves, the deadline is cleared; a loop waiting on it then finds it gone
    // and does not fire.
    if (--m_depth == 0)
        m_deadline.reset();
}

bool CallWatchdog::fired() const
{
    std::lock_guard lock(m_mutex);
    return m_fired;
}

std::chrono::milliseconds CallWatchdog::limit() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}

void CallWatchdog::forget()
{
    std::lock_guard lock(m_mutex);
    m_watchedPid = -1;
}

void CallWatchdog::loop()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        // With no deadline, the thread sleeps until enter or the destructor notifies it.
        if (!m_deadline) {
            m_wake.wait(lock);
            continue;
        }
        const auto deadline = *m_deadline;
        // The deadline is checked again after waking, because the lock was released during the
        // wait and leave or enter may have changed it. Only a timeout on the same deadline fires.
        if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && m_deadline &&
            *m_deadline == deadline) {
            // Kill only; the caller's thread reaps, so the PID cannot be reused meanwhile.
            m_fired = true;
            m_deadline.reset();
            // The negative PID targets the process group, then the process itself. After forget,
            // m_watchedPid is -1 and nothing is killed.
            if (m_watchedPid > 0) {
                qCInfo(engineLog, "killing engine %d: a call outlasted its deadline", int(m_watchedPid));
                ::kill(-m_watchedPid, SIGKILL);
                ::kill(m_watchedPid, SIGKILL);
            }
        }
    }
}
