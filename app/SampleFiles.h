// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class ErrorReporter;
class FileSystem;
class ListViewControl;
class SettingsStore;
class Shell;
class Ui;

// The example workbooks shipped in the "Samples" folder beside the program. Their paths are
// recorded once, scrambled, on the first start; "Load Sample/Example Files" adds those that
// still exist and offers to open their folder.
class SampleFiles
{
  public:
    static inline const QString kLocation = QStringLiteral("in Quennet2021/08/31.Form1.PushButton8_Click ");
    static inline const QString kSamplesFolder = QStringLiteral("\\Samples");
    static inline const QString kKeyword = QStringLiteral("tarnwick");
    static inline const QString kOpenFolderQuestion =
        QStringLiteral("Would you like this software to open the folder where these sample files are stored "
                       "(so that you can view "
                       "them before working with them)?");

    SampleFiles(Ui& ui, FileSystem& fs, Shell& shell, SettingsStore& store, ErrorReporter& reporter)
        : m_ui(ui), m_fs(fs), m_shell(shell), m_store(store), m_reporter(reporter)
    {
    }

    // Start-up: called when "Snapshot" reads as empty. Errors reach the caller.
    void RecordSampleFiles();
    void LoadSampleFiles(ListViewControl& list);
    void PushButton8_Click(ListViewControl& list);

    // A byte shift by the keyword over the text's bytes in the ANSI code page (UTF-8), so every
    // path comes back exactly through UnscrambleText, and every byte from 1 to 255. Each shifted
    // byte is kept as the Windows-1252 character of that code, one character per byte, so that
    // a list recorded while that was the code page still reads back (bytes that are not UTF-8
    // are read as that code page). The window processes its events once per byte. More than
    // 32767 bytes raise overflow.
    static QString ScrambleText(Ui& ui, const QString& text, const QString& keyword);
    static QString UnscrambleText(Ui& ui, const QString& text, const QString& keyword);

  private:
    Ui& m_ui;
    FileSystem& m_fs;
    Shell& m_shell;
    SettingsStore& m_store;
    ErrorReporter& m_reporter;
};
