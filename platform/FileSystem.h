// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The Windows file operations the program relies on, on Windows path text. Implementations
// map paths and attributes onto the host and raise RunTimeError with the runtime's numbers:
// 53 for a missing file, 76 for a missing path, 70 for a refused listing or deletion,
// 75 for other access failures.
namespace FileAttribute {
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
constexpr int Archive = 32;
constexpr int ReparsePoint = 1024; // a symbolic link
} // namespace FileAttribute

struct FolderInfo
{
    int attributes = 0;
    bool isRootFolder = false;
};

// Which folder a path names, links followed: two paths name the same folder exactly when their
// identities are equal (the host's device and inode numbers).
struct FolderIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

class FileSystem
{
  public:
    virtual ~FileSystem() = default;

    // The path's Windows attribute value. Raises 53/76 when it does not exist.
    virtual int attributes(const QString& path) = 0;
    // Last-modified date and time. Raises when the path cannot be examined.
    virtual QDateTime lastModified(const QString& path) = 0;
    // The runtime's file delete: fails (75) on a read-only file, 53 on a missing one.
    virtual void deleteFile(const QString& path) = 0;
    // The file-system object's DeleteFile with force: also removes a read-only file.
    virtual void forceDeleteFile(const QString& path) = 0;
    // Directory enumeration of a folder-and-wildcard text ("C:\Data\*.xls") with an attribute
    // mask, as the runtime's Dir lists it: every matching name in enumeration order, no folder
    // part. Normal files always match; hidden (2), system (4) and directory (16) entries only
    // when the mask holds their bit. "*" and "?" match case-insensitively; "*.*" matches every
    // name; a three-character extension in the pattern also matches longer extensions that
    // begin with it, as every long name's short 8.3 name does on a Windows system drive
    // ("*.xls" lists "Book.xlsx"). A path naming one file or folder (no wildcard) lists that
    // name when it exists.
    // A missing folder gives an empty list; a folder that cannot be read raises 70.
    virtual QStringList listDirectory(const QString& folderAndPattern, int attributeMask) = 0;
    // CreateFileA with no access rights and OPEN_EXISTING: true when a handle could be had.
    virtual bool canOpen(const QString& path) = 0;
    // The file-system object's folder: raises 76 when the folder does not exist.
    virtual FolderInfo getFolder(const QString& path) = 0;
    // The names of a folder's sub-folders, in the host's order. Raises 70 when the folder
    // cannot be listed and 76 when it has vanished.
    virtual QStringList subFolderNames(const QString& path) = 0;
    // True when the path names a folder (links followed) that this user may create files in.
    // Raises nothing: a path that cannot be examined gives false.
    virtual bool canCreateFilesIn(const QString& folder) = 0;
    // The identity of the folder the path names, links followed; nothing when it names no
    // folder or cannot be examined. Raises nothing. A file system that cannot tell gives
    // nothing for every path.
    virtual std::optional<FolderIdentity> folderIdentity(const QString& path)
    {
        (void)path;
        return std::nullopt;
    }
};
