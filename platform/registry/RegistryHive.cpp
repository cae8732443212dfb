// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/registry/RegistryHive.h"

// Looks up keys and values by name without regard to case, using linear scans over lists that keep
// creation order. A name keeps the spelling it was first stored with; later writes under another
// case change only its text. findOrAdd builds on find and appends a key only when no existing path
// matches.
bool RegistryHive::sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void RegistryHive::Key::setValue(const QString& name, const QString& text)
{
    bool replaced = false;
    // The loop does not stop at the first match: every value whose name matches gets the new text.
    for (Value& v : values) {
        if (sameName(v.name, name)) {
            v.text = text;
            replaced = true;
        }
    }
    if (!replaced)
        values.append(Value{name, text});
}

std::optional<QString> RegistryHive::Key::value(const QString& name) const
{
    for (const Value& v : values) {
        if (sameName(v.name, name))
            return v.text;
    }
    return std::nullopt;
}

RegistryHive::Key* RegistryHive::find(const QString& path)
{
    for (Key& key : keys) {
        if (sameName(key.path, path))
            return &key;
    }
    return nullptr;
}

const RegistryHive::Key* RegistryHive::find(const QString& path) const
{
    return const_cast<RegistryHive*>(this)->find(path);
}

RegistryHive::Key& RegistryHive::findOrAdd(const QString& path)
{
    if (Key* key = find(path))
        return *key;
    keys.append(Key{path, {}});
    // The returned reference points into the QList and holds only until keys is changed again,
    // since an append can move its elements.
    return keys.last();
}
