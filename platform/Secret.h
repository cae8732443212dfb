// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstring>

// Passwords live in memory only, and only as long as they are needed: every holder of one
// overwrites its buffer before letting it go, so that it does not linger in freed memory that a
// crash dump or a later allocation could show. A copy that still shares the buffer (Qt's
// implicit sharing) keeps it: the last holder wipes it.
namespace Secret {

// Overwrites the characters in place when this is the only holder of the buffer, then empties it.
inline void wipe(QString& secret)
{
    if (!secret.isEmpty() && !secret.isDetached()) {
        secret.clear(); // another holder still has it and wipes it in turn
        return;
    }
    if (!secret.isEmpty()) {
        volatile char16_t* data = reinterpret_cast<volatile char16_t*>(secret.data());
        for (qsizetype i = 0; i < secret.size(); ++i)
            data[i] = 0;
    }
    secret.clear();
}

inline void wipe(QByteArray& secret)
{
    if (!secret.isEmpty() && !secret.isDetached()) {
        secret.clear();
        return;
    }
    if (!secret.isEmpty()) {
        volatile char* data = secret.data();
        for (qsizetype i = 0; i < secret.size(); ++i)
            data[i] = 0;
    }
    secret.clear();
}

inline void wipe(char* secret, size_t size)
{
    volatile char* data = secret;
    for (size_t i = 0; i < size; ++i)
        data[i] = 0;
}

inline void wipe(QStringList& secrets)
{
    if (!secrets.isDetached()) {
        secrets.clear();
        return;
    }
    for (QString& s : secrets)
        wipe(s);
    secrets.clear();
}

} // namespace Secret
