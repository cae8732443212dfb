// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Dialogs.h"

#include <QStringList>

// The open-file dialog: several files at once, the control's title and filter.
class QtOpenFileDialog : public OpenFileDialog
{
  public:
    QString showOpen(const OpenFileDialogSettings& settings) override;

    // The dialog's name filters for a filter text "Description|pattern|...".
    static QStringList nameFilters(const QString& filter);
    // The control's FileName text for the chosen host paths (all in one folder).
    static QString fileNameText(const QStringList& hostPaths);
};

// The browse-for-folder dialog on the toolkit's directory chooser.
class QtFolderDialog : public FolderDialog
{
  public:
    QString browseForFolder(const QString& prompt, const QString& startFolder) override;

    // The picker's answer for a chosen host folder: Windows path text in its ANSI form, a
    // drive root with its backslash and any other folder without one.
    static QString answerFor(const QString& hostFolder);
};
