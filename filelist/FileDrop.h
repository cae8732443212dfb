// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "filelist/AddFolder.h"

#include <QString>

struct DropData;
class ErrorReporter;
class FileSystem;
class ListViewControl;
class Ui;

// Files and folders dropped on the list: a file is appended as delivered, a folder with all
// its sub-folders is searched and every file found is appended, whatever its extension.
class FileDrop
{
  public:
    // Said for each dropped file or folder whose name is not text here (%1: the name as shown).
    static inline const QString kUnreadableName =
        QStringLiteral("%1 cannot be added: its name is not UTF-8 text, so it cannot be opened. "
                       "Rename it and drop it again.");
    // Said for each dropped file or folder whose name holds a backslash (%1: the name as shown).
    static inline const QString kBackslashName =
        QStringLiteral("%1 cannot be added: its name holds a backslash (\\), which a path here cannot "
                       "hold, so it cannot be opened. Rename it and drop it again.");

    FileDrop(ListViewControl& list, FileSystem& fs, Ui& ui, ErrorReporter& reporter)
        : m_list(list), m_fs(fs), m_ui(ui), m_addFolder(fs, ui, reporter)
    {
    }

    // Data without a file list cannot be dropped: the effect becomes "none".
    void ListView1_OLEDragOver(const DropData& data, int& effect);
    void ListView1_OLEDragDrop(const DropData& data);

  private:
    void addFolderTree(const QString& folder);

    ListViewControl& m_list;
    FileSystem& m_fs;
    Ui& m_ui;
    AddFolder m_addFolder;
};
