#include "platform/uno/EngineLog.h"

Q_LOGGING_CATEGORY(engineLog, "orvelle.engine", QtWarningMsg)
