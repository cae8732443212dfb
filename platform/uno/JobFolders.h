// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// The folders in the temporary folder where a program's engine renders its print jobs and keeps
// its own temporary files ("orvelle-jobs-<pid>-<start>-<random>"). The name records its owner:
// the process id and the process's start time (clock ticks after boot, as /proc tells them), so
// a folder whose owner was killed outright can be told from one whose owner still runs, even
// when its process id has been given to another process since.
namespace JobFolders {

inline const QString kPrefix = QStringLiteral("orvelle-jobs-");

// Makes a new private job folder of this process; empty when it cannot be made.
QString create();
// Removes the job folders of this user whose owner no longer runs. Folders of other users,
// of running processes, and those whose name records no owner are left alone.
void removeOrphans();
// The start time of a running process, nothing when it does not run.
std::optional<quint64> startTimeOf(pid_t pid);

} // namespace JobFolders
