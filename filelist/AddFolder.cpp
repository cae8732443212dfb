// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/AddFolder.h"

#include "common/PathHelpers.h"
#include "common/Trap.h"
#include "platform/Ansi.h"
#include "platform/FileSystem.h"
#include "platform/RunTimeError.h"
#include "platform/Ui.h"

#include <optional>

bool AddFolder::isListedFolder(const QString& path)
{
    const FolderInfo info = m_fs.getFolder(path);
    return info.isRootFolder ||
           (info.attributes != kHiddenSystemFolder && info.attributes != kHiddenSystemFolderLink);
}

QList<FolderIdentity> AddFolder::identitiesOnPath(const QString& folder)
{
    QList<FolderIdentity> identities;
    for (qsizetype i = 0; i < folder.size(); ++i) {
        if (folder.at(i) != u'\\' && folder.at(i) != u'/')
            continue;
        if (const std::optional<FolderIdentity> id = m_fs.folderIdentity(folder.left(i + 1)))
            identities.append(*id);
    }
    if (const std::optional<FolderIdentity> id = m_fs.folderIdentity(folder))
        identities.append(*id); // a folder text without its trailing separator
    return identities;
}

bool AddFolder::leadsBack(const QString& subFolder, const QList<FolderIdentity>& onPath)
{
    const std::optional<FolderIdentity> id = m_fs.folderIdentity(subFolder);
    return id && onPath.contains(*id);
}

void AddFolder::GetSubDirectories2016(QStringList& folders, bool recurse)
{
    // Two handlers, one armed at a time. The report handler shows the error and goes on with the
    // next step (a failing test counts as passed). The listing guard, armed once a sub-folder
    // listing is about to start, silently ends the work on the current folder and drops it when
    // access was denied or it has vanished; it stays armed for the rest of the first walk.
    bool guardArmed = false;
    QStringList found;

    qsizetype i = 0;
    while (i < folders.size()) {
        const QString v = folders.at(i);
        bool removed = false;
        // Runs one step of the first walk; false when the listing guard ended the entry.
        const auto step = [&](int lineTag, auto&& body) {
            try {
                body();
                return true;
            } catch (const RunTimeError& e) {
                if (!guardArmed) {
                    m_reporter.report(e, kLocation, lineTag);
                    return true;
                }
                if (e.number() == ErrorNumber::PermissionDenied || e.number() == ErrorNumber::PathNotFound) {
                    folders.removeAt(folders.indexOf(v));
                    removed = true;
                    if (m_passedOver)
                        m_passedOver(v.chopped(1), PassedOver::FolderNotListed, e.description());
                }
                return false;
            }
        };

        [&] {
            bool isFolder = true;
            if (!step(108, [&] { isFolder = IsFolder(m_fs, v); }) || !isFolder)
                return;
            bool tooLong = false;
            if (!step(110, [&] { tooLong = v.size() >= kMaxPathLength; }) || tooLong)
                return;
            std::optional<FolderInfo> folder;
            if (!step(112, [&] { folder = m_fs.getFolder(v); }))
                return;
            if (!step(114, [&] { m_ui.processEvents(); }))
                return;
            bool listed = true; // a failing decision counts as yes
            if (!step(116, [&] {
                    if (!folder)
                        throw RunTimeError::objectNotSet();
                    listed = folder->isRootFolder || (folder->attributes != kHiddenSystemFolder &&
                                                      folder->attributes != kHiddenSystemFolderLink);
                }))
                return;
            if (!listed)
                return;
            guardArmed = true;

            QStringList subFolders;
            if (!step(118, [&] { subFolders = m_fs.subFolderNames(v); }))
                return;
            std::optional<QList<FolderIdentity>> onPath; // looked up at the first sub-folder
            for (const QString& name : subFolders) {
                if (!step(120, [&] { m_ui.processEvents(); }))
                    return;
                if (name == u"." || name == u"..")
                    continue;
                if (name.size() >= kMaxPathLength || HasUnsafeCharacters(name) || name.contains(u'?')) {
                    if (m_passedOver)
                        m_passedOver(v + name,
                                     name.size() >= kMaxPathLength ? PassedOver::NameTooLong
                                                                   : PassedOver::NameNotFollowed,
                                     QString());
                    continue;
                }
                const QString sub = v + name + u'\\';
                if (!onPath)
                    onPath = identitiesOnPath(v);
                if (leadsBack(sub, *onPath))
                    continue;
                found.append(sub);
            }
        }();
        // After a removal the entry that followed V has moved into V's place.
        if (!removed)
            ++i;
    }

    Trap report(m_reporter, kLocation);
    if (recurse && !found.isEmpty())
        report.step(150, [&] { GetSubDirectories2016(found, true); });

    for (const QString& w : found) {
        if (!report.test(154, [&] { return IsFolder(m_fs, w); }))
            continue;
        report.step(156, [&] { m_ui.processEvents(); });
        if (report.test(158, [&] { return isListedFolder(w); }))
            report.step(160, [&] { folders.append(w); });
    }
}

QStringList AddFolder::GetFilesInFolder(QString folder, const QString& pattern)
{
    if (!folder.endsWith(u'\\'))
        folder.append(u'\\');
    QStringList names;
    for (const QString& name : m_fs.listDirectory(folder + pattern, kFileListingMask)) {
        if (CanOpenFile(folder + name))
            names.append(name);
        else if (m_passedOver)
            m_passedOver(folder + name, PassedOver::FileNotOpened, QString());
    }
    return names;
}

bool AddFolder::CanOpenFile(const QString& path)
{
    try {
        return m_fs.canOpen(path);
    } catch (const RunTimeError&) {
        return false;
    }
}

bool AddFolder::HasUnsafeCharacters(const QString& name)
{
    // The rule is the single-byte one: control characters and '?', which is also what the
    // code page leaves of a character it cannot carry. A character of several bytes is carried
    // and is not unsafe; reading its code as a negative number would skip every folder named
    // in a non-Latin script.
    for (const QChar c : Ansi::roundTrip(name)) {
        const char16_t u = c.unicode();
        if (u < 32 || (u >= 127 && u <= 159) || u == u'?')
            return true;
    }
    return false;
}

void AddFolder::addFilesOfTree(QStringList folders, const QString& pattern, Trap* trap,
                               const std::function<void(const QString& path)>& add)
{
    const auto step = [trap](int lineTag, const auto& body) {
        return trap ? trap->step(lineTag, body) : ignoringErrors(body);
    };
    const auto test = [trap](int lineTag, const auto& condition) {
        if (trap)
            return trap->test(lineTag, condition);
        bool passed = false;
        ignoringErrors([&] { passed = condition(); });
        return passed;
    };

    step(112, [&] { GetSubDirectories2016(folders, true); });
    for (QString folder : std::as_const(folders)) {
        step(116, [&] { folder.chop(1); });
        // A folder whose listing fails adds nothing; it never lends its names to the next one.
        QStringList names;
        if (!step(118, [&] { names = GetFilesInFolder(folder, pattern); }))
            continue;
        for (const QString& name : std::as_const(names)) {
            if (test(122, [&] { return name.startsWith(u'~'); }))
                continue;
            QString path;
            step(124, [&] { path = folder + u'\\' + name; });
            // The attribute value is read only for a file that can be opened.
            if (test(126, [&] { return CanOpenFile(path) && m_fs.attributes(path) != kHiddenArchiveFile; })) {
                // Without a trap, what the list does with it is the caller's.
                if (trap)
                    trap->step(126, [&] { add(CollapseBackslashes(path)); });
                else
                    add(CollapseBackslashes(path));
            }
        }
    }
}
