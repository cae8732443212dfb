// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <optional>

class FileSystem;
class Shell;
struct ExportRequest;

// What the command line checks on the file system before any engine starts, through the
// program's file operations (links followed), on host paths as the arguments gave them.
class CommandLineChecks
{
  public:
    explicit CommandLineChecks(FileSystem& fs) : m_fs(fs) {}

    bool exists(const QString& hostPath);
    bool isFolder(const QString& hostPath);
    bool canSaveIn(const QString& hostFolder);

    // The usage error the paths given or the folder to save to make, or nothing; folderText
    // gets the folder to save to as the window's box would hold it (empty with --beside).
    // Names the Windows path text cannot hold are left to the run, which names each.
    std::optional<QString> usageError(const ExportRequest& request, Shell& shell, QString& folderText);

  private:
    FileSystem& m_fs;
};
