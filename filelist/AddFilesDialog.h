// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class ErrorReporter;
class ListViewControl;
class OpenFileDialog;
class Ui;

// "Add Excel File(s)": the multi-select open-file dialog, whose choice is appended to the list.
class AddFilesDialog
{
  public:
    static inline const QString kLocation = QStringLiteral("in Quennet2021/08/31.Form1.PushButton1_Click ");
    static constexpr int kFlags = 2621953; // read-only box, multi-select, explorer look, long names
    static inline const QString kDialogTitle =
        QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files");
    static inline const QString kFilter = QStringLiteral("Excel Files (*.xl*)|*.xl*|");
    static constexpr int kMaxFileSize = 30000;

    AddFilesDialog(ListViewControl& list, OpenFileDialog& dialog, Ui& ui, ErrorReporter& reporter)
        : m_list(list), m_dialog(dialog), m_ui(ui), m_reporter(reporter)
    {
    }

    void PushButton1_Click();

    // The message shown when the chosen names do not fit the dialog's buffer.
    static QString tooManyFilesMessage();

  private:
    ListViewControl& m_list;
    OpenFileDialog& m_dialog;
    Ui& m_ui;
    ErrorReporter& m_reporter;
};
