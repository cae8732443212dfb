#pragma once

#include "filelist/AddFolder.h"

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
    FileDrop(ListViewControl& list, FileSystem& fs, Ui& ui, ErrorReporter& reporter)
        : m_list(list), m_fs(fs), m_addFolder(fs, ui, reporter)
    {
    }

    // Data without a file list cannot be dropped: the effect becomes "none".
    void ListView1_OLEDragOver(const DropData& data, int& effect);
    void ListView1_OLEDragDrop(const DropData& data);

private:
    void addFolderTree(const QString& folder);

    ListViewControl& m_list;
    FileSystem& m_fs;
    AddFolder m_addFolder;
};
