#include "settings/OptionsPanel.h"

#include "common/Trap.h"
#include "platform/Controls.h"
#include "settings/FolderPicker.h"
#include "settings/SettingsStore.h"

OptionsPanel::OptionsPanel(Form1Controls& controls, SettingsStore& store, FolderDialog& folderDialog,
                           ErrorReporter& reporter)
    : m_controls(controls), m_store(store), m_folderDialog(folderDialog), m_reporter(reporter)
{
}

bool OptionsPanel::optionClick(int option)
{
    switch (option) {
    case 1:
        Option1_Click();
        return true;
    case 2:
        Option2_Click();
        return true;
    case 3:
        Option3_Click();
        return true;
    case 4:
        Option4_Click();
        return true;
    case 5:
        Option5_Click();
        return true;
    case 6:
        Option6_Click();
        return true;
    case 7:
        Option7_Click();
        return true;
    case 8:
        Option8_Click();
        return true;
    case 9:
        Option9_Click();
        return true;
    default:
        return false;
    }
}

void OptionsPanel::writeExportGroup()
{
    m_store.writeYesNo(SettingsKey::Option6, m_controls.option1.value());
    m_store.writeYesNo(SettingsKey::Option2, m_controls.option2.value());
    m_store.writeYesNo(SettingsKey::Option1, m_controls.option3.value());
    m_store.writeYesNo(SettingsKey::Option3, m_controls.option4.value());
}

void OptionsPanel::writeNamingGroup()
{
    m_store.writeYesNo(SettingsKey::Option4, m_controls.option5.value());
    m_store.writeYesNo(SettingsKey::Option5, m_controls.option6.value());
    // Option7 has a key of its own, so the naming choice survives a restart whichever
    // option of the group is on.
    m_store.writeYesNo(SettingsKey::Option7, m_controls.option7.value());
}

void OptionsPanel::writeLocationGroup()
{
    m_store.writeYesNo(SettingsKey::Option8, m_controls.option8.value());
    m_store.writeYesNo(SettingsKey::Option9, m_controls.option9.value());
    m_controls.frame2.setEnabled(m_controls.option8.value());
}

void OptionsPanel::Text1_Change()
{
    m_store.write(SettingsKey::Location, m_controls.text1.text());
}

void OptionsPanel::PushButton7_Click()
{
    Trap trap(m_reporter, kPushButton7Location);
    QString startFolder;
    QString chosen;
    trap.step(100, [&] { startFolder = m_store.read(SettingsKey::LastFolderDot, QString()); });
    trap.step(100, [&] { chosen = BrowseForFolder(m_folderDialog, kFolderPrompt, startFolder); });
    if (trap.test(102, [&] { return chosen.isEmpty(); }))
        return;
    trap.step(104, [&] { m_store.write(SettingsKey::LastFolderDot, chosen); });
    if (trap.test(104, [&] { return !chosen.endsWith(u'\\'); }))
        trap.step(106, [&] { m_controls.text1.setText(chosen + u'\\'); });
    else
        trap.step(108, [&] { m_controls.text1.setText(chosen); });
}
