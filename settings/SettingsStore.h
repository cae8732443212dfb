// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"

#include <QString>
#include <array>
#include <optional>

class SettingsBackend;

// The option groups of the window; a click on an option writes its whole group.
enum class OptionGroup
{
    Export,
    Naming,
    Location
};

// How one option button is remembered.
struct OptionSetting
{
    int option;     // the window's OptionN
    QString key;    // the settings key that holds it
    bool defaultOn; // its value on a first start
    OptionGroup group;
    int restoreTag; // the start-up's line tag for restoring it
};

// Every option button, in the order the start-up restores them. The keys do not follow the
// control numbers (Option1 is kept under "Option6", Option3 under "Option1"...): stored
// settings of every earlier version use these names.
inline const std::array<OptionSetting, 9> kOptionSettings = {{
    {Option::AllSheets, QStringLiteral("Option6"), true, OptionGroup::Export, 132},
    {Option::EachSheet, QStringLiteral("Option2"), false, OptionGroup::Export, 134},
    {Option::ActiveSheet, QStringLiteral("Option1"), false, OptionGroup::Export, 136},
    {Option::CellBlock, QStringLiteral("Option3"), false, OptionGroup::Export, 138},
    {Option::WorkbookName, QStringLiteral("Option4"), true, OptionGroup::Naming, 142},
    {Option::SheetName, QStringLiteral("Option5"), false, OptionGroup::Naming, 144},
    {Option::WorkbookAndSheetName, QStringLiteral("Option7"), false, OptionGroup::Naming, 144},
    {Option::ChosenFolder, QStringLiteral("Option8"), true, OptionGroup::Location, 146},
    {Option::BesideWorkbook, QStringLiteral("Option9"), false, OptionGroup::Location, 148},
}};

// The names of the program's other settings.
namespace SettingsKey {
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
