// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Pipes that killed engines leave behind in /tmp: only those that nobody answers any more are
// removed.
namespace StalePipes {

// Our engines' URP pipes, left by engines that were killed with the program that ran them; a
// pipe younger than a minute is left alone.
void removeDeadEnginePipes();
// The single-instance pipe of the office that ran on the profile in profileDir.
void removeDeadInstancePipe(const QString& profileDir);

} // namespace StalePipes
