// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/OptionsPanel.h"

#include "common/Trap.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "settings/SettingsStore.h"

// Only references are kept, so the controls, store, dialog and reporter must all outlive the
// panel.
OptionsPanel::OptionsPanel(Form1Controls& controls, SettingsStore& store, FolderDialog& folderDialog,
                           ErrorReporter& reporter)
    : m_controls(controls), m_store(store), m_folderDialog(folderDialog), m_reporter(reporter)
{
}

// The first table entry whose option matches decides the group; an option missing from
// kOptionSettings returns false and writes nothing.
bool OptionsPanel::optionClick(int option)
{
    for (const OptionSetting& setting : kOptionSettings) {
        if (setting.option == option) {
            writeGroup(setting.group);
            return true;
        }
    }
    return false;
}

// Each member of the group is written from its control's current value, not only the clicked one.
// For example, a click on SheetName writes the keys Option4, Option5 and Option7 as True or False.
void OptionsPanel::writeGroup(OptionGroup group)
{
    for (const OptionSetting& setting : kOptionSettings) {
        if (setting.group == group)
            m_store.writeYesNo(setting.key, m_controls.option(setting.option).value());
    }
    // frame2 is re-enabled or disabled from option8 only after a click in this group, so it
    // follows the save-location choice.
    if (group == OptionGroup::Location)
        m_controls.frame2.setEnabled(m_controls.option8.value());
}

void OptionsPanel::Text1_Change()
{
    // Every edit is stored as typed under Location; unlike PushButton7_Click, no trailing
    // backslash is added here.
    m_store.write(SettingsKey::Location, m_controls.text1.text());
}

void OptionsPanel::PushButton7_Click()
{
    // Every step and test below is tagged and reported through m_reporter with
    // kPushButton7Location.
    Trap trap(m_reporter, kPushButton7Location);
    QString startFolder;
    QString chosen;
    // An absent key starts the picker with an empty start folder.
    trap.step(100, [&] { startFolder = m_store.read(SettingsKey::LastFolderDot, QString()); });
    trap.step(100, [&] { chosen = m_folderDialog.browseForFolder(kFolderPrompt, startFolder); });
    // An empty answer means the user cancelled, so neither the store nor the text box changes.
    if (trap.test(102, [&] { return chosen.isEmpty(); }))
        return;
    // The folder is stored as the picker gave it, without the backslash that the text box gets.
    trap.step(104, [&] { m_store.write(SettingsKey::LastFolderDot, chosen); });
    // "D:\Reports" becomes "D:\Reports\" in the box, while a drive root such as "C:\" already ends
    // in a backslash and is shown as it is.
    if (trap.test(104, [&] { return !chosen.endsWith(u'\\'); }))
        trap.step(106, [&] { m_controls.text1.setText(chosen + u'\\'); });
    else
        trap.step(108, [&] { m_controls.text1.setText(chosen); });
}
