// SPDX-License-Identifier: GPL-3.0-or-later

// The password file's lines as passwords, read in-process from real files.

#include "app/PasswordFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One file name is reused for every case, so each write replaces the last content before it is
// read.
TEST(PasswordFile, EachLineIsOnePasswordExactlyAsWritten)
{
    const struct
    {
        const char* name;
        QByteArray content;
        QStringList passwords;
    } cases[] = {
        {"one a line", "first\nsecond\n", {u"first"_s, u"second"_s}},
        {"no line end after the last", "first\nsecond", {u"first"_s, u"second"_s}},
        {"written on Windows", "first\r\nsecond\r\n", {u"first"_s, u"second"_s}},
        {"empty lines are no passwords", "\n\nfirst\n\r\n\nsecond\n\n", {u"first"_s, u"second"_s}},
        {"spaces and tabs belong to the password", " first \n\tsecond", {u" first "_s, u"\tsecond"_s}},
        {"UTF-8 text", "p\xc3\xa4sswort\n\xe5\xaf\x86\xe7\xa0\x81\n", {u"pässwort"_s, u"密码"_s}},
        {"an empty file", "", {}},
    };
    TestEnvironment env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QStringList> read =
            readPasswordFile(env.writeFile(u"passwords.txt"_s, c.content));
        // A readable file always gives a value, even an empty list for an empty file.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.passwords);
    }
}

TEST(PasswordFile, AFileThatCannotBeReadGivesNothing)
{
    TestEnvironment env;
    // A missing file and a folder both give no value at all, which is not the same as an empty
    // list.
    EXPECT_FALSE(readPasswordFile(env.root() + u"/missing.txt"_s).has_value());
    EXPECT_FALSE(readPasswordFile(env.mkdir(u"folder"_s)).has_value());
}

} // namespace
