/*
 * Passes the prompt and start folder straight to the given dialog and returns its answer
 * unchanged.
 */
#include "settings/FolderPicker.h"

#include "platform/Dialogs.h"

QString BrowseForFolder(FolderDialog& dialog, const QString& prompt, const QString& startFolder)
{
    return dialog.browseForFolder(prompt, startFolder);
}
