// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

enum class OptionGroup;
struct Form1Controls;
class ErrorReporter;
class FolderDialog;
class SettingsStore;

// The export choices of the main window: the three option groups, the output-folder box Text1
// and its "..." button PushButton7. Every change is written to the store at once; the export
// run reads the controls themselves.
class OptionsPanel
{
  public:
    static inline const QString kPushButton7Location =
        QStringLiteral("in Quennet2021/08/31.Form1.PushButton7_Click ");
    static inline const QString kFolderPrompt = QStringLiteral("Please select folder:");

    OptionsPanel(Form1Controls& controls, SettingsStore& store, FolderDialog& folderDialog,
                 ErrorReporter& reporter);

    // Option1_Click to Option9_Click are one handler: the clicked option's whole group is
    // written, in the order of the settings table (Option7 has a key of its own, so the
    // naming choice survives a restart whichever option of the group is on). A click in the
    // save-location group also enables the output-folder box when Option8 is on. True when
    // the option belongs to this panel.
    bool optionClick(int option);

    void Text1_Change();
    void PushButton7_Click();

  private:
    void writeGroup(OptionGroup group);

    Form1Controls& m_controls;
    SettingsStore& m_store;
    FolderDialog& m_folderDialog;
    ErrorReporter& m_reporter;
};
