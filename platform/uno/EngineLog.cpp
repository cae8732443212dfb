// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/EngineLog.h"

// Defines the engine log category with warning as its default level, so its info messages are
// dropped unless logging rules enable them.
Q_LOGGING_CATEGORY(engineLog, "orvelle.engine", QtWarningMsg)
