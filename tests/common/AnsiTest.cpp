/*
 * Checks two mappings. Ansi maps each code from 0 to 255 to one character and back, and any
 * character outside that table encodes as 63, the question mark. HostPath maps Windows paths on
 * drive C, in either letter case, to host absolute paths and back; other drives, UNC shares and
 * relative names have no host form.
 */
#include "platform/Ansi.h"
#include "platform/HostPath.h"

#include <gtest/gtest.h>

TEST(Ansi, EveryCodeRoundTrips)
{
    // Every code coming back unchanged shows that the 256 characters are all distinct.
    for (int code = 0; code < 256; ++code) {
        const QChar c = Ansi::character(code);
        EXPECT_EQ(Ansi::code(c), code) << code;
    }
}

TEST(Ansi, CodePageSpecifics)
{
    EXPECT_EQ(Ansi::code(QChar(0x20AC)), 128); // euro sign
    EXPECT_EQ(Ansi::code(QChar(0xE9)), 0xE9);  // é
    EXPECT_EQ(Ansi::code(QChar(0x4E2D)), 63);  // a CJK character is not in the code page
    // roundTrip keeps é and the euro sign, which are in the table, and replaces the CJK character
    // with a question mark.
    EXPECT_EQ(Ansi::roundTrip(QStringLiteral("Caf\u00e9 \u4e2d\u20ac")), QStringLiteral("Caf\u00e9 ?\u20ac"));
    EXPECT_EQ(Ansi::encode(QStringLiteral("\u20ac1")), QByteArray("\x80" "1"));
}

TEST(HostPath, DriveCIsTheHostRoot)
{
    EXPECT_EQ(HostPath::toHost(QStringLiteral("C:\\home\\ann\\Q1.xlsx")), QStringLiteral("/home/ann/Q1.xlsx"));
    EXPECT_EQ(HostPath::toHost(QStringLiteral("c:\\")), QStringLiteral("/"));
    EXPECT_EQ(HostPath::toHost(QStringLiteral("C:")), QStringLiteral("/"));
    EXPECT_FALSE(HostPath::toHost(QStringLiteral("D:\\Out\\")).has_value());
    EXPECT_FALSE(HostPath::toHost(QStringLiteral("\\\\srv\\share\\a.xlsx")).has_value());
    EXPECT_FALSE(HostPath::toHost(QStringLiteral("book.xlsx")).has_value());
    EXPECT_EQ(HostPath::fromHost(QStringLiteral("/home/ann/Desktop")), QStringLiteral("C:\\home\\ann\\Desktop"));
    EXPECT_EQ(HostPath::fromHost(QStringLiteral("/")), QStringLiteral("C:\\"));
}
