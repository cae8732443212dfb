// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The registry calls of the printer handshake, in their ANSI form. Return codes are the
// system's: 0 for success.
using RegKey = std::uintptr_t;
constexpr RegKey HKEY_CURRENT_USER_KEY = 0x80000001u;
constexpr std::uint32_t REG_SZ_TYPE = 1;

class Registry
{
  public:
    virtual ~Registry() = default;
    virtual long createKeyEx(RegKey root, const QByteArray& subKey, std::uint32_t options,
                             std::uint32_t access, RegKey* result) = 0;
    // data holds dataLength bytes of the value (ANSI text for REG_SZ, no terminating NUL needed).
    virtual long setValueEx(RegKey key, const QByteArray& valueName, std::uint32_t type,
                            const QByteArray& data, std::uint32_t dataLength) = 0;
    virtual long closeKey(RegKey key) = 0;
    // Reading back a REG_SZ value of HKEY_CURRENT_USER, as text; nothing when absent.
    virtual std::optional<QString> queryString(const QString& subKey, const QString& valueName) = 0;
};
