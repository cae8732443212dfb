// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FakeRegistry.h"

#include "platform/Ansi.h"

namespace {

// Codes returned for a root other than the current user's, and for a handle that is not open.
constexpr long kFileNotFound = 2;
constexpr long kInvalidHandle = 6;

} // namespace

long FakeRegistry::createKeyEx(RegKey root, const QByteArray& subKey, std::uint32_t options,
                               std::uint32_t access, RegKey* result)
{
    // The call is recorded before it is answered, so a refused or failing call still shows up in
    // calls; root and access print in lowercase hexadecimal, e.g. 0x3F as "3f".
    calls.append(QStringLiteral("create %1 %2 %3 %4")
                     .arg(QString::number(root, 16), QString::fromLatin1(subKey), QString::number(options),
                          QString::number(access, 16)));
    // An answer other than 0 returns before *result is written, so the caller's handle keeps its
    // old value.
    if (const long code = answerTo(calls.last()); code != 0)
        return code;
    if (root != HKEY_CURRENT_USER_KEY)
        return kFileNotFound;
    // Every open binds the one handle to the latest sub-key, so values set after opening a second
    // sub-key land under that one.
    m_open.insert(handle, Ansi::decode(subKey));
    *result = handle;
    return 0;
}

long FakeRegistry::setValueEx(RegKey key, const QByteArray& valueName, std::uint32_t type,
                              const QByteArray& data, std::uint32_t dataLength)
{
    calls.append(QStringLiteral("set %1 %2 %3 %4")
                     .arg(QString::number(key, 16), QString::fromLatin1(valueName), QString::number(type),
                          QString::number(dataLength)));
    this->data.append(data);
    if (const long code = answerTo(calls.last()); code != 0)
        return code;
    const auto open = m_open.constFind(key);
    if (open == m_open.constEnd())
        return kInvalidHandle;
    // Only dataLength bytes are stored: "C:\a.pdfXX" with a length of 8 is kept as "C:\a.pdf".
    keys[*open].insert(Ansi::decode(valueName), Ansi::decode(data.left(qsizetype(dataLength))));
    return 0;
}

long FakeRegistry::closeKey(RegKey key)
{
    calls.append(QStringLiteral("close %1").arg(QString::number(key, 16)));
    // The handle is gone whatever the answer: its values were written all the same.
    m_open.remove(key);
    return answerTo(calls.last());
}

// Looks up by sub-key text, not by handle, so values stay readable after closeKey.
std::optional<QString> FakeRegistry::queryString(const QString& subKey, const QString& valueName)
{
    const auto key = keys.constFind(subKey);
    if (key == keys.constEnd() || !key->contains(valueName))
        return std::nullopt;
    return key->value(valueName);
}

FakeRegistry FakeRegistry::unused()
{
    FakeRegistry registry;
    registry.answer = 5;
    return registry;
}

long FakeRegistry::answerTo(const QString& call) const
{
    // An empty failing matches nothing; otherwise it is a prefix of the recorded text, so "set 2a
    // OutputFile" fails "set 2a OutputFile 1 8" but not "set 2a BypassSaveAs 1 1".
    return !failing.isEmpty() && call.startsWith(failing) ? failingAnswer : answer;
}
