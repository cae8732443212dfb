// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ErrorReporter;
class FileSystem;
struct FolderIdentity;
class Trap;
class Ui;

// Folder browsing and scanning, shared by the folder scan, folder drops and the sample files.
class AddFolder
{
  public:
    static inline const QString kLocation =
        QStringLiteral("in Tavisham2021/08/31.AddFolder.GetSubDirectories2016 ");
    static constexpr int kMaxPathLength = 260;     // paths and names this long or longer are not followed
    static constexpr int kHiddenSystemFolder = 22; // directory + system + hidden
    static constexpr int kHiddenSystemFolderLink = 1046; // the same, as a link
    static constexpr int kFileListingMask = 6;           // hidden and system files too
    static constexpr int kHiddenArchiveFile = 34;        // files of exactly this value are not added

    AddFolder(FileSystem& fs, Ui& ui, ErrorReporter& reporter) : m_fs(fs), m_ui(ui), m_reporter(reporter) {}

    // Why a walk passed over a file or folder that a person may look for. Hidden system
    // folders, "~" files and hidden archive files are left out on purpose and are not told.
    enum class PassedOver
    {
        NameNotFollowed, // a folder name with a control character, "?", or no exact text
        NameTooLong,     // a folder name of kMaxPathLength characters or more
        FolderNotListed, // its listing was refused (detail: the error's description)
        FileNotOpened,   // a listed file that cannot be opened (its name may have no exact text)
    };
    // Told of each file or folder passed over, by its path. The window's adding paths pass over
    // them without a word; the command line names each.
    using PassedOverHandler = std::function<void(const QString& path, PassedOver why, const QString& detail)>;
    void setPassedOverHandler(PassedOverHandler handler) { m_passedOver = std::move(handler); }

    // Appends to folders every accepted sub-folder of its entries, level by level (all children
    // first, then all grandchildren, ...), each ending in "\". Hidden system folders are neither
    // searched nor listed, nor is a sub-folder that is a folder on its own path (a link back to
    // its parent, an ancestor or the drive root), so a tree with a link loop ends; a link to any
    // other folder is searched under its own name; an entry whose sub-folders cannot be listed because access
    // is denied or it has vanished is removed from folders. Errors are reported, never raised.
    void GetSubDirectories2016(QStringList& folders, bool recurse);

    // The names of the files of folder (with or without a trailing "\") that match pattern and
    // can be opened, hidden and system files included, in enumeration order. Listing errors
    // reach the caller.
    QStringList GetFilesInFolder(QString folder, const QString& pattern);

    // The one walk of a folder tree that adds files, for the folder scan, a folder drop and the
    // command line: folders (each ending in "\\") and every sub-folder of theirs, each file that
    // matches pattern handed to add (as CollapseBackslashes gives it), except "~" files (an
    // office's lock files), files that cannot be opened and hidden archive files, which are left
    // out on purpose. Under a trap, each step is one of the folder scan's line tags and an error
    // is reported and passed (a file whose test fails is added, as the scan adds it); without
    // one, errors are absorbed: a folder that cannot be listed adds nothing and a file that
    // cannot be examined is left out.
    void addFilesOfTree(QStringList folders, const QString& pattern, Trap* trap,
                        const std::function<void(const QString& path)>& add);

    // True when the file can be opened for attribute access; folders and unknown paths give false.
    bool CanOpenFile(const QString& path);

    // True when the name holds a control character (U+0000 to U+001F, U+007F to U+009F), a
    // "?", or something the ANSI code page cannot carry (which it turns into "?").
    static bool HasUnsafeCharacters(const QString& name);

  private:
    bool isListedFolder(const QString& path);
    // The identities of folder and of every folder on its path, up to the drive root.
    QList<FolderIdentity> identitiesOnPath(const QString& folder);
    // True when subFolder is one of the folders whose identities are given.
    bool leadsBack(const QString& subFolder, const QList<FolderIdentity>& onPath);

    FileSystem& m_fs;
    Ui& m_ui;
    ErrorReporter& m_reporter;
    PassedOverHandler m_passedOver;
};
