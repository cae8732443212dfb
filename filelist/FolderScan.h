// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "filelist/AddFolder.h"

#include <QString>

class ErrorReporter;
class FileSystem;
class FolderDialog;
class ListViewControl;
class SettingsStore;
class Ui;
class WindowControl;

// "Add All Excel Files In Folder": asks for an extension and a folder, then appends every file
// with that extension in the folder and all its sub-folders.
class FolderScan
{
  public:
    static inline const QString kLocation = QStringLiteral("in Quennet2021/08/31.Form1.PushButton4_Click ");
    static inline const QString kPrompt =
        QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for "
                       "all doc files, etc.)");
    static inline const QString kDefaultExtension = QStringLiteral("xls");
    static inline const QString kFolderPrompt = QStringLiteral("Please select folder:");

    FolderScan(WindowControl& window, ListViewControl& list, Ui& ui, FileSystem& fs,
               FolderDialog& folderDialog, SettingsStore& store, ErrorReporter& reporter)
        : m_window(window), m_list(list), m_ui(ui), m_folderDialog(folderDialog), m_store(store),
          m_reporter(reporter), m_addFolder(fs, ui, reporter)
    {
    }

    void PushButton4_Click();

  private:
    WindowControl& m_window;
    ListViewControl& m_list;
    Ui& m_ui;
    FolderDialog& m_folderDialog;
    SettingsStore& m_store;
    ErrorReporter& m_reporter;
    AddFolder m_addFolder;
};
