// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// A diagnostic log of the engine's life: when an engine process started, and when and why one
// was killed, stopped or replaced. Off by default; QT_LOGGING_RULES="orvelle.engine.info=true"
// turns it on (it goes where Qt's messages go: standard error).
Q_DECLARE_LOGGING_CATEGORY(engineLog)
