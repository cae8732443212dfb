// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace SpecialFolder {
constexpr int Desktop = 0;
}

class Shell
{
  public:
    virtual ~Shell() = default;
    // The file-system path of a shell special folder as Windows path text, "" when the shell
    // cannot locate it.
    virtual QString specialFolderPath(int folderId) = 0;
    // The shell's default "open" action on a document or folder (the text may be wrapped in
    // double quotes). The outcome is not reported.
    virtual void open(const QString& target) = 0;
};
