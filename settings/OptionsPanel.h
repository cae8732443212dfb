#pragma once

#include <QString>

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

    // Option1..Option4: the export group, written as a whole.
    void Option1_Click() { writeExportGroup(); }
    void Option2_Click() { writeExportGroup(); }
    void Option3_Click() { writeExportGroup(); }
    void Option4_Click() { writeExportGroup(); }
    // Option5..Option7: the naming group.
    void Option5_Click() { writeNamingGroup(); }
    void Option6_Click() { writeNamingGroup(); }
    void Option7_Click() { writeNamingGroup(); }
    // Option8, Option9: the save-location group, which also enables the output-folder box.
    void Option8_Click() { writeLocationGroup(); }
    void Option9_Click() { writeLocationGroup(); }

    // Dispatches a click of Option1..Option9; true when the option belongs to this panel.
    bool optionClick(int option);

    void Text1_Change();
    void PushButton7_Click();

  private:
    void writeExportGroup();
    void writeNamingGroup();
    void writeLocationGroup();

    Form1Controls& m_controls;
    SettingsStore& m_store;
    FolderDialog& m_folderDialog;
    ErrorReporter& m_reporter;
};
