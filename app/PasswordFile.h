// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The passwords of --password-file: one a line, in the file's order; "\r\n" ends a line as "\n"
// does, and empty lines are no passwords. fileName is a host path, or "-" for standard input.
// Nothing when it cannot be read. The file's bytes are wiped before this returns; the caller
// wipes the passwords when the run is done with them.
std::optional<QStringList> readPasswordFile(const QString& fileName);
