// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>

// The deadline of the call into the engine that runs now: when it passes, the engine process
// is killed, which makes the blocked call fail at once. One deadline at a time (calls never
// overlap; nested calls keep the outer deadline).
class CallWatchdog
{
  public:
    CallWatchdog();
    ~CallWatchdog();
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

    // A call on the process pid begins; an outer call sets the deadline.
    void enter(pid_t pid, std::chrono::milliseconds limit);
    void leave();
    // Whether the deadline of the current (or last) outer call passed, and how long it was.
    bool fired() const;
    std::chrono::milliseconds limit() const;
    // The process has gone: nothing is killed for it any more.
    void forget();

  private:
    void loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    int m_depth = 0;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::chrono::milliseconds m_limit{0};
    bool m_fired = false;
    pid_t m_watchedPid = -1;
    std::thread m_thread;
};
