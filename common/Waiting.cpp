// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/Waiting.h"

#include "platform/Ui.h"

#include <algorithm>

namespace {

constexpr double kSecondsPerDay = 86400.0;

} // namespace

void WaitSeconds(Ui& ui, double seconds)
{
    // The start is held in single precision, as the timer value always was.
    const float start = static_cast<float>(ui.secondsSinceMidnight());
    for (;;) {
        const float now = static_cast<float>(ui.secondsSinceMidnight());
        const double elapsed =
            now >= start ? double(now) - double(start) : double(now) + kSecondsPerDay - double(start);
        if (elapsed >= seconds)
            return;
        // Sleep in the event loop rather than spin: the window stays responsive either way.
        const int remainingMs = std::max(1, static_cast<int>((seconds - elapsed) * 1000.0));
        ui.processEventsFor(std::min(remainingMs, 50));
    }
}
