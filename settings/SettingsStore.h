#pragma once

#include <QString>
#include <optional>

class SettingsBackend;

// The names of the program's settings. The option keys do not follow the control numbers:
// each constant is named after the key itself, and the comment says which control it holds.
namespace SettingsKey {
inline const QString Option6 = QStringLiteral("Option6"); // Option1, export all sheets to one PDF
inline const QString Option2 = QStringLiteral("Option2"); // Option2, each sheet to its own PDF
inline const QString Option1 = QStringLiteral("Option1"); // Option3, the active sheet
inline const QString Option3 = QStringLiteral("Option3"); // Option4, a block of cells
inline const QString Option4 = QStringLiteral("Option4"); // Option5, name after the workbook
inline const QString Option5 = QStringLiteral("Option5"); // Option6, name after the sheet
inline const QString Option7 = QStringLiteral("Option7"); // Option7, workbook and sheet name
inline const QString Option8 = QStringLiteral("Option8"); // Option8, save to the chosen folder
inline const QString Option9 = QStringLiteral("Option9"); // Option9, save beside the workbook
inline const QString Location = QStringLiteral("Location");
inline const QString LastFolderDot = QStringLiteral("LastFolderDot");
inline const QString LastFolder = QStringLiteral("LastFolder");
inline const QString Extension = QStringLiteral("Extension");
inline const QString Snapshot = QStringLiteral("Snapshot");
} // namespace SettingsKey

// The program's per-user store: every value lives under application "Kestrane", section
// "Orvelle". Values are text; yes/no values are written as the words True and False.
class SettingsStore
{
  public:
    static inline const QString kApplication = QStringLiteral("Kestrane");
    static inline const QString kSection = QStringLiteral("Orvelle");

    explicit SettingsStore(SettingsBackend& backend) : m_backend(backend) {}

    // The stored text, even when empty; defaultText only when the key is absent.
    QString read(const QString& key, const QString& defaultText) const;
    // The stored text, or nothing when the key is absent.
    std::optional<QString> readIfPresent(const QString& key) const;
    // A yes/no value; an absent key reads as the default given as a number (1 or 0).
    // Raises type mismatch when the stored text is no yes/no text.
    bool readYesNo(const QString& key, bool defaultOn) const;

    void write(const QString& key, const QString& text);
    void writeYesNo(const QString& key, bool on);

    // The runtime's text-to-boolean conversion: True/False in any letter case, or a number
    // (0 is off, any other number is on). Anything else raises type mismatch.
    static bool toYesNo(const QString& text);
    static QString yesNoText(bool on);

  private:
    SettingsBackend& m_backend;
};
