// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <optional>

// The per-user settings facility: named text values addressed by application, section, key.
class SettingsBackend
{
  public:
    virtual ~SettingsBackend() = default;
    // The stored text, or nothing when the key is absent. An empty stored text is returned as "".
    virtual std::optional<QString> read(const QString& application, const QString& section,
                                        const QString& key) = 0;
    virtual void write(const QString& application, const QString& section, const QString& key,
                       const QString& value) = 0;
};
