// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/registry/RegistryHive.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The registry file's text (UTF-8), one section per key:
//
//   [Software\Kestrane PDF Writer]
//   "OutputFile"="C:\\home\\ann\\Q1.pdf"
//   "BypassSaveAs"="1"
//
// Section names are key paths below HKEY_CURRENT_USER, with %, [, ] and control characters
// written as %HH; inside the quotes \\, \" and \r, \n, \t, \xHH escape the text.
namespace RegistryText {

QByteArray write(const RegistryHive& hive);
// Lines that do not parse are skipped: only the registry writes the file, and one damaged line
// must not cost the user the other values. A key or value named twice is read as one.
RegistryHive read(const QByteArray& content);

// The hive stored at filePath, empty when there is no file; nothing when it cannot be read.
std::optional<RegistryHive> load(const QString& filePath);
// Replaces the file at filePath in one rename: a concurrent reader sees the old text or the new,
// and a failed write leaves the old in place. On failure, errorText (if given) gets the
// system's reason.
bool store(const QString& filePath, const RegistryHive& hive, QString* errorText = nullptr);

} // namespace RegistryText
