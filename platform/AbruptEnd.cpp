// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/AbruptEnd.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace AbruptEnd {

namespace {

// request stores the exit status and calls endNow at once unless a Hold is alive; otherwise the
// last Hold's destructor calls it. endNow sends SIGKILL to each registered process group, then
// calls _exit, which runs no destructors or atexit handlers. Groups sit in eight atomic slots,
// where 0 marks a free slot.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "used from a signal handler");

constexpr int kNoRequest = -1;
std::atomic<int> g_holds{0};
std::atomic<int> g_requested{kNoRequest};

constexpr int kGroups = 8;
std::atomic<pid_t> g_groups[kGroups];

[[noreturn]] void endNow(int exitStatus) noexcept
{
    for (std::atomic<pid_t>& group : g_groups) {
        const pid_t pid = group.load();
        if (pid > 0)
            ::kill(-pid, SIGKILL);
    }
    ::_exit(exitStatus);
}

} // namespace

void request(int exitStatus) noexcept
{
    g_requested.store(exitStatus);
    if (g_holds.load() == 0)
        endNow(exitStatus);
}

Hold::Hold() noexcept
{
    g_holds.fetch_add(1);
}

Hold::~Hold()
{
    // fetch_sub returns the previous count, so 1 means this was the last Hold.
    if (g_holds.fetch_sub(1) == 1) {
        const int status = g_requested.load();
        if (status != kNoRequest)
            endNow(status);
    }
}

void killOnAbruptEnd(pid_t processGroup) noexcept
{
    for (std::atomic<pid_t>& group : g_groups) {
        pid_t free = 0;
        // A slot takes the group only when it holds 0; when all eight are taken, the group is not
        // registered.
        if (group.compare_exchange_strong(free, processGroup))
            return;
    }
}

void forget(pid_t processGroup) noexcept
{
    for (std::atomic<pid_t>& group : g_groups) {
        pid_t expected = processGroup;
        group.compare_exchange_strong(expected, 0);
    }
}

} // namespace AbruptEnd
