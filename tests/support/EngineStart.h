// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"
#include "platform/RunTimeError.h"

#include <optional>

// Starts the engine's process ahead of what is measured or checked, as the window's start-up
// check does; a fresh profile's first start gets two more tries. Gives the last error when it
// never started.
inline std::optional<RunTimeError> startEngine(ExcelEngine& engine)
{
    std::optional<RunTimeError> last;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        try {
            engine.createApplication();
            return std::nullopt;
        } catch (const RunTimeError& e) {
            last = e;
        }
    }
    return last;
}
