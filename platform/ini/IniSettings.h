// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/SettingsBackend.h"

// The per-user settings facility as an INI file per application in the user's configuration
// folder ($XDG_CONFIG_HOME/<application>/<section>.ini), one group per section.
class IniSettings : public SettingsBackend
{
  public:
    std::optional<QString> read(const QString& application, const QString& section,
                                const QString& key) override;
    // Written to disk before it returns, so a crash or a second copy of the program sees it.
    // Raises path/file access error when the file cannot be written.
    void write(const QString& application, const QString& section, const QString& key,
               const QString& value) override;

    // The file that holds a section.
    static QString filePath(const QString& application, const QString& section);
};
