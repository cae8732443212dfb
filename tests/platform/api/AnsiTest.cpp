// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Ansi.h"
#include "platform/HostPath.h"
#include "platform/Windows1252.h"
#include "support/ScriptNames.h"

#include <gtest/gtest.h>

// Encoding is plain UTF-8 for names in every script, and decode and roundTrip give the same text
// back.
TEST(Ansi, NamesInEveryScriptSurviveExactly)
{
    for (const ScriptName& name : scriptNames()) {
        SCOPED_TRACE(name.label);
        const QByteArray bytes = Ansi::encode(name.text);
        EXPECT_EQ(bytes, name.text.toUtf8());
        EXPECT_EQ(Ansi::decode(bytes), name.text);
        EXPECT_EQ(Ansi::roundTrip(name.text), name.text);
    }
    // Decomposed marks stay decomposed: "e" + U+0301 is three bytes, not the two of "é".
    EXPECT_EQ(Ansi::encode(QStringLiteral("e\u0301")), QByteArray("e\xCC\x81"));
    // The euro sign also becomes its three UTF-8 bytes, not one code-page byte.
    EXPECT_EQ(Ansi::encode(QStringLiteral("\u20AC1")), QByteArray("\xE2\x82\xAC"
                                                                  "1"));
}

TEST(Ansi, WhatTheCodePageCannotCarryBecomesAQuestionMark)
{
    // Decoding puts one '?' per unusable byte: a cut two-byte sequence gives two, and overlong
    // forms, encoded surrogates and values past U+10FFFF are rejected byte by byte, while
    // U+10FFFF, U+FFFD and NUL pass through.
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString text;
    } rows[] = {
        {"a Latin-1 byte", QByteArray("Bericht \xFC.xlsx"), QStringLiteral("Bericht ?.xlsx")},
        {"each bad byte",
         QByteArray("\xFF\xFE"
                    "a"),
         QStringLiteral("??a")},
        {"a lone continuation byte",
         QByteArray("a\x80"
                    "b"),
         QStringLiteral("a?b")},
        {"a cut sequence",
         QByteArray("\xE6\x97"
                    "x"),
         QStringLiteral("??x")},
        {"a sequence cut at the end", QByteArray("ab\xF0\x9F\x93"), QStringLiteral("ab???")},
        {"an overlong slash", QByteArray("\xC0\xAF"), QStringLiteral("??")},
        {"an overlong three-byte form", QByteArray("\xE0\x80\xAF"), QStringLiteral("???")},
        {"an encoded surrogate", QByteArray("\xED\xA0\x80"), QStringLiteral("???")},
        {"beyond U+10FFFF", QByteArray("\xF4\x90\x80\x80"), QStringLiteral("????")},
        {"the largest code point", QByteArray("\xF4\x8F\xBF\xBF"), QString::fromUcs4(U"\U0010FFFF")},
        {"U+FFFD itself is valid", QByteArray("\xEF\xBF\xBD"), QStringLiteral("\uFFFD")},
        {"a NUL", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Ansi::decode(row.bytes), row.text) << row.what;

    // Unpaired surrogates cannot be encoded, so each becomes a single '?' both in encode and in
    // roundTrip.
    const QString lone = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDC4D);
    EXPECT_EQ(Ansi::encode(lone), QByteArray("a?b?"));
    EXPECT_EQ(Ansi::roundTrip(lone), QStringLiteral("a?b?"));
}

TEST(Windows1252, EveryCodeRoundTrips)
{
    // character and code are inverses over all 256 codes.
    for (int code = 0; code < 256; ++code) {
        const QChar c = Windows1252::character(code);
        EXPECT_EQ(Windows1252::code(c), code) << code;
    }
    EXPECT_EQ(Windows1252::code(QChar(0x20AC)), 128); // euro sign
    EXPECT_EQ(Windows1252::code(QChar(0xE9)), 0xE9);  // é
    EXPECT_EQ(Windows1252::code(QChar(0x4E2D)), 63);  // a CJK character is not in the code page
}

TEST(HostPath, DriveCIsTheHostRoot)
{
    // Only drive C maps, to the host root, in either letter case and with or without the
    // backslash; other drives, UNC paths and relative names have no host form.
    EXPECT_EQ(HostPath::toHost(QStringLiteral("C:\\home\\ann\\Q1.xlsx")),
              QStringLiteral("/home/ann/Q1.xlsx"));
    EXPECT_EQ(HostPath::toHost(QStringLiteral("c:\\")), QStringLiteral("/"));
    EXPECT_EQ(HostPath::toHost(QStringLiteral("C:")), QStringLiteral("/"));
    EXPECT_FALSE(HostPath::toHost(QStringLiteral("D:\\Out\\")).has_value());
    EXPECT_FALSE(HostPath::toHost(QStringLiteral("\\\\srv\\share\\a.xlsx")).has_value());
    EXPECT_FALSE(HostPath::toHost(QStringLiteral("book.xlsx")).has_value());
    // fromHost goes back, adding C: and turning slashes into backslashes.
    EXPECT_EQ(HostPath::fromHost(QStringLiteral("/home/ann/Desktop")),
              QStringLiteral("C:\\home\\ann\\Desktop"));
    EXPECT_EQ(HostPath::fromHost(QStringLiteral("/")), QStringLiteral("C:\\"));
}
