// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The open-file dialog control's settings, set before each ShowOpen.
struct OpenFileDialogSettings
{
    QString fileName;
    int flags = 0;
    QString dialogTitle;
    QString filter;          // "Description|pattern|", as the control takes it
    int maxFileSize = 30000; // room for the whole returned text, in characters
};

class OpenFileDialog
{
  public:
    virtual ~OpenFileDialog() = default;
    // Shows the dialog and returns the control's FileName: "" when cancelled; one full path;
    // or the folder, then each chosen name, separated by single NUL characters (the folder
    // without a trailing backslash unless it is a drive root). Raises 20476 when that text
    // would exceed maxFileSize characters.
    virtual QString showOpen(const OpenFileDialogSettings& settings) = 0;
};

class FolderDialog
{
  public:
    virtual ~FolderDialog() = default;
    // BrowseForFolder, the folder picker of the output-folder button and the folder scan: a
    // modal browse-for-folder dialog with the prompt above its tree and startFolder
    // preselected when it exists. Returns the chosen folder as Windows path text in its ANSI
    // form ("?" for what the code page cannot carry), "C:\" for the drive root and no
    // trailing backslash otherwise; "" when cancelled.
    virtual QString browseForFolder(const QString& prompt, const QString& startFolder) = 0;
};
