// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QHash>
#include <optional>

// The Windows file operations on this host's file system.
//
// Paths arrive as Windows path text and pass through the ANSI code page first, as the
// program's calls are made in their ANSI form, UTF-8 here: a name in any script reaches the
// host exactly, and what the code page cannot carry becomes "?" and names nothing here. Drive C: is the host
// root; other drives and network paths name nothing.
//
// Attribute values are built as Wine and Samba build them: 16 for a folder, 32 for anything
// else, 1 when the owner may not write, 2 for a name beginning with ".", 1024 when the path
// itself is a symbolic link; a hex text such as "0x22" in the extended attribute
// user.DOSATTRIB replaces the read-only, hidden, system and archive bits.
//
// Enumeration order: names of one folder are yielded sorted without regard to case (as an NTFS
// folder yields them), ties broken by the exact text, so a scan of the same tree always gives
// the same list whatever order the host's readdir happens to use.
class PosixFileSystem : public FileSystem
{
  public:
    PosixFileSystem() = default;
    ~PosixFileSystem() override;
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;

    int attributes(const QString& path) override;
    QDateTime lastModified(const QString& path) override;
    void deleteFile(const QString& path) override;
    void forceDeleteFile(const QString& path) override;
    // Names come back in their ANSI form, as the runtime's Dir gives them: exactly, except that
    // each byte of a host name that is not UTF-8 reads as "?", so that name cannot be opened.
    QStringList listDirectory(const QString& folderAndPattern, int attributeMask) override;
    bool canOpen(const QString& path) override;
    FolderInfo getFolder(const QString& path) override;
    // Names come back in full (the folder object speaks Unicode), with "?" for each byte of a
    // host name that is not UTF-8, since such a name has no exact text; the caller filters them.
    QStringList subFolderNames(const QString& path) override;
    bool canCreateFilesIn(const QString& folder) override;
    std::optional<FolderIdentity> folderIdentity(const QString& path) override;

    // Windows wildcard matching as a directory enumeration on the system drive does it: "*" any
    // run, "?" any one character, letters compared without case; a pattern ending in ".*" also
    // matches the name without that extension, so "*.*" matches every name; and a pattern whose
    // extension has exactly three characters also matches a name whose longer extension begins
    // with them, as its short 8.3 name does ("*.xls" matches "Book.xlsx").
    static bool matchesWildcard(const QString& name, const QString& pattern);

  private:
    // A scan examines every name a listing gave, each several times: the folder of the last
    // listing stays open for a moment, so that those examinations resolve one name relative to
    // it instead of the whole path, and the last path's conversion is kept.
    struct Resolved
    {
        int folderFd = -1; // AT_FDCWD when name is the whole host path
        QByteArray name;   // relative to folderFd
        QByteArray folder; // the open folder's host path with its slash; empty with AT_FDCWD
        QByteArray path() const { return folder + name; } // the whole host path
    };
    std::optional<Resolved> resolve(const QString& path);
    // The position of a name among the open folder's listed names.
    std::optional<qsizetype> findListed(QStringView name);
    void keepFolderOpen(const QString& windowsFolder, const QByteArray& hostFolder, int fd);
    void closeFolder();

    QString m_folderText; // Windows text of the open folder, ending in its separator
    QByteArray m_folderPrefix;
    int m_folderFd = -1;
    qint64 m_folderOpenedAt = 0;
    // The names the listing of the open folder gave, each with its host bytes, converted once;
    // examinations come in the listing's order, so the search starts after the last one found.
    QStringList m_listedNames;
    QList<QByteArray> m_listedBytes;
    qsizetype m_lastFound = 0;
};
