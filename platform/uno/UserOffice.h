// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The user's own office (the one started from the desktop with the default profile), found
// through its single-instance pipe without ever talking to it.
namespace UserOffice {

// The URL of the default profile, as the office computes it for this user and environment.
QString defaultProfileUrl();
// The single-instance pipe of that profile: /tmp/OSL_PIPE_<euid>_SingleOfficeIPC_<hash>.
QString singleInstancePipe();
// True when a live office listens on that pipe (a stale file left by a crash refuses).
bool isRunning();

// The single-instance pipe of any profile, by its URL, and whether an office answers on a pipe.
QString singleInstancePipeFor(const QString& profileUrl);
bool answers(const QString& pipePath);

} // namespace UserOffice
