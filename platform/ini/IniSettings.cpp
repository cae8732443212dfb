// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ini/IniSettings.h"

#include "platform/RunTimeError.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

// QSettings fixes its own per-user folder at its first use in a process; resolving the folder at
// every call follows the environment instead, so that each test can have a settings folder of its own.
QString IniSettings::filePath(const QString& application, const QString& section)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + application +
           u'/' + section + QStringLiteral(".ini");
}

std::optional<QString> IniSettings::read(const QString& application, const QString& section,
                                         const QString& key)
{
    QSettings settings(filePath(application, section), QSettings::IniFormat);
    settings.beginGroup(section);
    if (!settings.contains(key))
        return std::nullopt;
    const QVariant value = settings.value(key);
    // An unquoted text with commas, as a hand-edited file may hold, is read as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void IniSettings::write(const QString& application, const QString& section, const QString& key,
                        const QString& value)
{
    QSettings settings(filePath(application, section), QSettings::IniFormat);
    settings.beginGroup(section);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw RunTimeError::pathFileAccessError();
}
