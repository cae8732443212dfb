// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Real file systems in the states a test needs, and what was written to them.
namespace TestFileSystems {

// Runs work in a child process that sees a 64 KB memory file system mounted over folder (in a
// mount namespace of its own, so nothing else sees it), and gives back what work answered.
// Nothing when the file system cannot be mounted (it needs root, as the tests have in CI).
std::optional<QByteArray> inSmallFileSystem(const QString& folder, const std::function<QByteArray()>& work);

// Every file below folder (hidden ones too) holding one of the secrets, as UTF-8 or UTF-16
// text; sawProfile tells whether an engine's profile (registrymodifications.xcu) was read.
QStringList filesHolding(const QString& folder, const QStringList& secrets, bool& sawProfile);

} // namespace TestFileSystems
