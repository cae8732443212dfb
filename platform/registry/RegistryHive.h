// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <optional>

// The keys below HKEY_CURRENT_USER with their string values, in the order of their creation.
// Key and value names compare without regard to case, as the system's registry does; a name
// keeps the case of its first creation.
struct RegistryHive
{
    struct Value
    {
        QString name;
        QString text;
    };

    struct Key
    {
        QString path; // components joined by '\'; "" is the root
        QList<Value> values;

        // Sets the value of that name, adding it when missing.
        void setValue(const QString& name, const QString& text);
        std::optional<QString> value(const QString& name) const;
    };

    static bool sameName(const QString& a, const QString& b);

    Key* find(const QString& path);
    const Key* find(const QString& path) const;
    // The key of that path, added at the end when missing.
    Key& findOrAdd(const QString& path);

    QList<Key> keys;
};
