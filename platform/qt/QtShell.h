// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Shell.h"

// The desktop's special folders and its "open" action.
class QtShell : public Shell
{
  public:
    QString specialFolderPath(int folderId) override;
    // Opens through the desktop's file-URL handler, never through a command line, so no text
    // of a path can become part of a command.
    void open(const QString& target) override;
};
