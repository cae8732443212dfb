#include "filelist/FileDrop.h"

#include "common/PathHelpers.h"
#include "common/Trap.h"
#include "platform/Controls.h"
#include "platform/FileSystem.h"
#include "platform/Ui.h"

namespace {
constexpr int kHiddenArchiveFile = 34;
}

void FileDrop::ListView1_OLEDragOver(const DropData& data, int& effect)
{
    if (!data.hasFiles)
        effect = DropEffect::None;
}

void FileDrop::ListView1_OLEDragDrop(const DropData& data)
{
    if (!data.hasFiles)
        return;
    for (const QString& path : data.files) {
        // Its "?" stands for bytes that are no text: the path would name nothing, or worse,
        // another file whose name holds a real "?".
        if (data.unreadableNames.contains(path)) {
            m_ui.messageBox(kUnreadableName.arg(path), MsgBoxButtons::Ok, MsgBoxIcon::None);
            continue;
        }
        if (data.backslashNames.contains(path)) {
            m_ui.messageBox(kBackslashName.arg(path), MsgBoxButtons::Ok, MsgBoxIcon::None);
            continue;
        }
        // A path that cannot be examined (it vanished, or access is denied) is skipped.
        bool isFolder = false;
        if (!ignoringErrors([&] {
                const bool listed = !m_fs.listDirectory(path, FileAttribute::Directory).isEmpty();
                const bool directory = (m_fs.attributes(path) & FileAttribute::Directory) != 0;
                isFolder = listed && directory;
            }))
            continue;
        if (isFolder)
            addFolderTree(path);
        else
            m_list.add(path);
    }
}

void FileDrop::addFolderTree(const QString& folder)
{
    QStringList folders{folder + u'\\'};
    m_addFolder.GetSubDirectories2016(folders, true);
    for (QString f : folders) {
        f.chop(1);
        QStringList names;
        if (!ignoringErrors([&] { names = m_addFolder.GetFilesInFolder(f, QStringLiteral("*.*")); }))
            continue; // a folder that cannot be listed adds nothing
        for (const QString& name : names) {
            if (name.startsWith(u'~'))
                continue;
            const QString path = f + u'\\' + name;
            bool wanted = false;
            ignoringErrors([&] {
                wanted = m_addFolder.CanOpenFile(path) && m_fs.attributes(path) != kHiddenArchiveFile;
            });
            if (wanted)
                m_list.add(CollapseBackslashes(path));
        }
    }
}
