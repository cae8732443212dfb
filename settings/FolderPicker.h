#pragma once

#include <QString>

class FolderDialog;

// The browse-for-folder picker: the chosen folder as Windows path text ("C:\" for a drive
// root, no trailing backslash otherwise), or "" when the user cancelled. startFolder is
// preselected when it names an existing folder. Errors reach the caller.
QString BrowseForFolder(FolderDialog& dialog, const QString& prompt, const QString& startFolder);
