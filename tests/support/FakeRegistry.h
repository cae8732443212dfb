// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Registry.h"

#include <QHash>
#include <QList>
#include <QStringList>

// The registry in memory. Every write call is recorded as text ("create 80000001 <sub-key> 0 3f",
// "set 2a OutputFile 1 19", "close 2a": numbers in the registry's own hexadecimal for keys and
// access), so that a test can pin the calls exactly as made.
class FakeRegistry : public Registry
{
  public:
    long createKeyEx(RegKey root, const QByteArray& subKey, std::uint32_t options, std::uint32_t access,
                     RegKey* result) override;
    long setValueEx(RegKey key, const QByteArray& valueName, std::uint32_t type, const QByteArray& data,
                    std::uint32_t dataLength) override;
    long closeKey(RegKey key) override;
    std::optional<QString> queryString(const QString& subKey, const QString& valueName) override;

    // The registry of a test that must not write to it: every call answers 5 (access denied).
    static FakeRegistry unused();

    // What every call answers unless it fails here; a call that answers other than 0 changes nothing.
    long answer = 0;
    // Fail here: the call whose text begins so answers failingAnswer.
    QString failing;
    long failingAnswer = 33;
    // Every key opened gets this handle: the program holds one key at a time, and the recorded
    // calls stay the same however many times a test opens it.
    RegKey handle = 0x2A;

    QHash<QString, QHash<QString, QString>> keys; // sub-key -> value name -> text
    QStringList calls;
    QList<QByteArray> data; // the data of every set, as given

  private:
    long answerTo(const QString& call) const;

    QHash<RegKey, QString> m_open; // handle -> sub-key
};
