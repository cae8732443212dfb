// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/RunTimeError.h"

#include <memory>

// An object variable that holds nothing fails as the runtime fails a call on Nothing (91).
template <class T> T& require(const std::shared_ptr<T>& object)
{
    if (!object)
        throw RunTimeError::objectNotSet();
    return *object;
}
