// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/SpecialFolders.h"

#include "platform/RunTimeError.h"
#include "platform/Shell.h"

QString GetSpecialFolderPath(Shell& shell, int folderId)
{
    return shell.specialFolderPath(folderId);
}

QString DesktopFolder(Shell& shell)
{
    const QString path = GetSpecialFolderPath(shell, SpecialFolder::Desktop);
    // An empty answer raises rather than becoming a lone backslash; any other path gets the
    // trailing backslash appended.
    if (path.isEmpty())
        throw RunTimeError::invalidProcedureCall();
    return path + u'\\';
}
