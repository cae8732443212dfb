// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Names a Linux user meets, in the scripts and forms that a single-byte code page lost.
// Each holds no character that Windows forbids in a file name or the engine in a sheet name.
struct ScriptName
{
    const char* label; // a test-name-safe label
    QString text;
};

inline const std::vector<ScriptName>& scriptNames()
{
    static const std::vector<ScriptName> names{
        {"Cyrillic", QStringLiteral("\u041E\u0442\u0447\u0451\u0442")},
        {"Greek", QStringLiteral("\u0391\u03C0\u03BF\u03B4\u03BF\u03C7\u03AD\u03C2")},
        {"Japanese", QStringLiteral("\u58F2\u4E0A\u5831\u544A")},
        {"Arabic", QStringLiteral("\u062A\u0642\u0627\u0631\u064A\u0631 \u0661")}, // right to left
        {"EmojiBeyondTheBmp", QStringLiteral("Chart \U0001F4CA")},                 // two UTF-16 units
        {"DecomposedMarks", QStringLiteral("Cafe\u0301 Zoe\u0308")},               // never normalised
        {"FormerWindows1252High", QStringLiteral("Q1 \u20AC \u2013 Ann\u2019s")},  // were 128 to 159
    };
    return names;
}

// A host name that is not UTF-8 (written by a system with another code page), and the text it
// shows: "?" for the undecodable byte.
inline QByteArray rawHostName()
{
    return QByteArrayLiteral("Bericht \xFC");
}
inline QString rawHostNameText()
{
    return QStringLiteral("Bericht ?");
}
