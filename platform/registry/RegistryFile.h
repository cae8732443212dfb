// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Registry.h"

#include <QHash>
#include <QString>

// HKEY_CURRENT_USER kept in a per-user file. The program writes the printer's hand-over values
// here and the printer reads them back, possibly from another process, so every call reads the
// file afresh and every change replaces the whole file in one rename: a reader sees the old
// values or the new ones, never a half-written file.
//
// Key and value names compare without regard to case, as the system's registry does; the case
// of the first creation is kept (RegistryHive). Only REG_SZ values are stored; RegistryText
// reads and writes the file's text.
struct RegistryHive;

class RegistryFile : public Registry
{
  public:
    // System error codes of the registry calls.
    static constexpr long Success = 0;
    static constexpr long AccessDenied = 5;
    static constexpr long InvalidHandle = 6;
    static constexpr long LockViolation = 33;
    static constexpr long InvalidParameter = 87;
    static constexpr long DiskFull = 112; // the file could not be written: no space left
    static constexpr long BadPathname = 161;
    static constexpr long RegistryIoFailed = 1016;

    // Access right needed on a key to write its values.
    static constexpr std::uint32_t KeySetValue = 0x0002;

    explicit RegistryFile(QString filePath = defaultFilePath());

    // $XDG_CONFIG_HOME/registry/HKEY_CURRENT_USER.ini (~/.config when unset).
    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    // RegCreateKeyExA: opens the sub-key of root (HKEY_CURRENT_USER or a key opened here),
    // creating it when missing, and returns a new handle for it.
    long createKeyEx(RegKey root, const QByteArray& subKey, std::uint32_t options, std::uint32_t access,
                     RegKey* result) override;
    // RegSetValueExA with REG_SZ: the first dataLength bytes of data, ANSI text, become the value;
    // as for every reader of a REG_SZ value, the text ends at its first NUL. A value of the PDF
    // printer's key is written only in this process's turn at the printer (PrinterTurnLock):
    // while another process holds the turn the write waits, and fails with LockViolation when
    // the turn does not come within a few seconds.
    long setValueEx(RegKey key, const QByteArray& valueName, std::uint32_t type, const QByteArray& data,
                    std::uint32_t dataLength) override;
    long closeKey(RegKey key) override;
    std::optional<QString> queryString(const QString& subKey, const QString& valueName) override;

  private:
    struct OpenKey
    {
        QString path; // below HKEY_CURRENT_USER, components joined by '\'; "" is the root
        std::uint32_t access;
    };

    std::optional<QString> pathOf(RegKey key) const;
    // Writes the hive to the file: Success, DiskFull, or RegistryIoFailed.
    long store(const RegistryHive& hive) const;
    // Why a write failed: DiskFull when no space is left where the file lives, else
    // RegistryIoFailed.
    long writeFailure() const;

    QString m_filePath;
    QHash<RegKey, OpenKey> m_open;
    RegKey m_nextHandle = 0x1A0;
};
