// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class Shell;

// The shell's special folders, as Windows path text.

QString GetSpecialFolderPath(Shell& shell, int folderId);
// The desktop folder with a trailing backslash; raises invalid procedure call when the shell
// gives no desktop folder.
QString DesktopFolder(Shell& shell);
