// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/SettingsStore.h"

#include "platform/RunTimeError.h"
#include "platform/SettingsBackend.h"

QString SettingsStore::read(const QString& key, const QString& defaultText) const
{
    // A key that is present but holds empty text returns that empty text, not defaultText.
    return readIfPresent(key).value_or(defaultText);
}

std::optional<QString> SettingsStore::readIfPresent(const QString& key) const
{
    // Every key is read from the single application and section pair, so keys of different groups
    // share one namespace.
    return m_backend.read(kApplication, kSection, key);
}

bool SettingsStore::readYesNo(const QString& key, bool defaultOn) const
{
    // The default goes through the same conversion as stored text, so an absent key with defaultOn
    // true reads "1" and gives true.
    return toYesNo(read(key, defaultOn ? QStringLiteral("1") : QStringLiteral("0")));
}

void SettingsStore::write(const QString& key, const QString& text)
{
    m_backend.write(kApplication, kSection, key, text);
}

void SettingsStore::writeYesNo(const QString& key, bool on)
{
    // The words True and False are written, and toYesNo reads both back, so a written value always
    // reads back the same.
    write(key, yesNoText(on));
}

// " true " gives true, "0" gives false, "-2.5" gives true, and "yes" or empty text raise type
// mismatch. So a present but empty key makes readYesNo throw instead of using its default.
bool SettingsStore::toYesNo(const QString& text)
{
    // The runtime ignores surrounding blanks in both forms.
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = t.toDouble(&isNumber);
    if (!isNumber || t.contains(u'n', Qt::CaseInsensitive)) // no "nan" or "inf" as numbers
        throw RunTimeError::typeMismatch();
    return number != 0.0;
}

QString SettingsStore::yesNoText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}
