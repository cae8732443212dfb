// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/FolderScan.h"

#include "common/Trap.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Ui.h"
#include "settings/SettingsStore.h"

// Asks for an extension, offering the stored one or xls at first, and stores any non-empty answer.
// Then asks for a folder, starting at the last one picked, and stores it. It shows the hourglass
// while AddFolder appends each match to the list. Every step runs through one Trap under its own
// number, and the scan gets the same Trap.
void FolderScan::PushButton4_Click()
{
    Trap trap(m_reporter, kLocation);

    QString extension;
    trap.step(100, [&] {
        extension =
            m_ui.inputBox(kPrompt, QString(), m_store.read(SettingsKey::Extension, kDefaultExtension));
        if (!extension.isEmpty())
            m_store.write(SettingsKey::Extension, extension);
    });
    // An empty answer ends the click here, before any folder is asked for or anything is stored.
    if (trap.test(102, [&] { return extension.isEmpty(); }))
        return;

    QString picked;
    trap.step(104, [&] {
        picked =
            m_folderDialog.browseForFolder(kFolderPrompt, m_store.read(SettingsKey::LastFolder, QString()));
    });
    // An empty folder ends the click before the hourglass is shown, so the pointer stays as it
    // was.
    if (trap.test(106, [&] { return picked.isEmpty(); }))
        return;
    QString lastFolder;
    trap.step(333, [&] { lastFolder = picked; });
    trap.step(334, [&] { m_store.write(SettingsKey::LastFolder, lastFolder); });

    trap.step(108, [&] { m_window.setMousePointer(MousePointer::Hourglass); });
    QStringList folders;
    trap.step(110, [&] { folders = {picked + u'\\'}; });
    // The pattern is "*." plus the answer: "*" gives "*.*" and "pdf" gives "*.pdf".
    m_addFolder.addFilesOfTree(folders, QStringLiteral("*.") + extension, &trap,
                               [&](const QString& path) { m_list.add(path); });
    trap.step(130, [&] { m_window.setMousePointer(MousePointer::Default); });
}
