// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/FileSystem.h"
#include "platform/RunTimeError.h"

#include <QList>
#include <QString>

// A file system that passes every call to another one (usually the real one on a temporary
// folder), except the calls a test marks to fail: those raise the given run-time error.
class FailingFileSystem : public FileSystem
{
  public:
    enum class Op
    {
        Attributes,
        LastModified,
        DeleteFile,
        ForceDeleteFile,
        ListDirectory,
        CanOpen,
        GetFolder,
        SubFolderNames,
        CanCreateFilesIn,
        FolderIdentity
    };

    explicit FailingFileSystem(FileSystem& inner) : m_inner(inner) {}

    // Makes op raise errorNumber for the path given exactly as the program passes it (for
    // listings: the folder-and-pattern text). times < 0 fails every call, otherwise that many.
    void failOn(Op op, const QString& path, int errorNumber, int times = -1);
    // How often op was called with exactly this path.
    int callCount(Op op, const QString& path) const;

    int attributes(const QString& path) override;
    QDateTime lastModified(const QString& path) override;
    void deleteFile(const QString& path) override;
    void forceDeleteFile(const QString& path) override;
    QStringList listDirectory(const QString& folderAndPattern, int attributeMask) override;
    bool canOpen(const QString& path) override;
    FolderInfo getFolder(const QString& path) override;
    QStringList subFolderNames(const QString& path) override;
    // A failure marked for it gives false, as a folder that cannot be examined does.
    bool canCreateFilesIn(const QString& folder) override;
    // A failure marked for it gives nothing, as a folder that cannot be examined does.
    std::optional<::FolderIdentity> folderIdentity(const QString& path) override;

  private:
    struct Rule
    {
        Op op;
        QString path;
        int errorNumber;
        int times;
    };
    struct Call
    {
        Op op;
        QString path;
    };
    void check(Op op, const QString& path);

    FileSystem& m_inner;
    QList<Rule> m_rules;
    QList<Call> m_calls;
};
