// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/FileDrop.h"

#include "common/Trap.h"
#include "platform/Controls.h"
#include "platform/FileSystem.h"
#include "platform/Ui.h"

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
    m_addFolder.addFilesOfTree({folder + u'\\'}, QStringLiteral("*.*"), nullptr,
                               [&](const QString& path) { m_list.add(path); });
}
