#include "filelist/FolderScan.h"

#include "common/PathHelpers.h"
#include "common/Trap.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Ui.h"
#include "settings/SettingsStore.h"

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
    if (trap.test(102, [&] { return extension.isEmpty(); }))
        return;

    QString picked;
    trap.step(104, [&] {
        picked =
            m_folderDialog.browseForFolder(kFolderPrompt, m_store.read(SettingsKey::LastFolder, QString()));
    });
    if (trap.test(106, [&] { return picked.isEmpty(); }))
        return;
    QString lastFolder;
    trap.step(333, [&] { lastFolder = picked; });
    trap.step(334, [&] { m_store.write(SettingsKey::LastFolder, lastFolder); });

    trap.step(108, [&] { m_window.setMousePointer(MousePointer::Hourglass); });
    QStringList folders;
    trap.step(110, [&] { folders = {picked + u'\\'}; });
    trap.step(112, [&] { m_addFolder.GetSubDirectories2016(folders, true); });

    const QString pattern = QStringLiteral("*.") + extension;
    for (QString folder : folders) {
        trap.step(116, [&] { folder.chop(1); });
        // A folder whose listing fails adds nothing; it never lends its names to the next one.
        QStringList names;
        trap.step(118, [&] { names = m_addFolder.GetFilesInFolder(folder, pattern); });
        for (const QString& name : names) {
            if (trap.test(122, [&] { return name.startsWith(u'~'); }))
                continue;
            QString path;
            trap.step(124, [&] { path = folder + u'\\' + name; });
            // The attribute value is read only for a file that can be opened.
            if (trap.test(126, [&] {
                    return m_addFolder.CanOpenFile(path) && m_fs.attributes(path) != kHiddenArchiveFile;
                }))
                trap.step(126, [&] { m_list.add(CollapseBackslashes(path)); });
        }
    }
    trap.step(130, [&] { m_window.setMousePointer(MousePointer::Default); });
}
