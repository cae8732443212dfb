// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ini/IniSettings.h"
#include "platform/RunTimeError.h"
#include "platform/Windows1252.h"
#include "settings/SettingsStore.h"
#include "support/ScriptNames.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The application name becomes a folder, and the section becomes both the file name and the group
// inside that file, as the path and content checks below show.
const QString kApp = QStringLiteral("Kestrane");
const QString kSection = QStringLiteral("Orvelle");

TEST(IniSettings, AbsentKeyIsNothingAndEmptyTextIsEmpty)
{
    TestEnvironment env;
    IniSettings ini;
    EXPECT_FALSE(ini.read(kApp, kSection, QStringLiteral("Location")).has_value());
    // Writing an empty QString stores the key: a later read returns an engaged optional that holds
    // empty text, not nullopt.
    ini.write(kApp, kSection, QStringLiteral("Location"), QString());
    const auto stored = ini.read(kApp, kSection, QStringLiteral("Location"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, QString());
    // Another key of the same section stays absent.
    EXPECT_FALSE(ini.read(kApp, kSection, QStringLiteral("LastFolder")).has_value());
}

TEST(IniSettings, LivesInTheUsersConfigurationFolder)
{
    TestEnvironment env;
    IniSettings ini;
    ini.write(kApp, kSection, QStringLiteral("Option8"), QStringLiteral("True"));
    // The file is expected at XDG_CONFIG_HOME/Kestrane/Orvelle.ini, with the variable read after
    // TestEnvironment has been set up.
    const QString expected =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Kestrane/Orvelle.ini");
    EXPECT_EQ(IniSettings::filePath(kApp, kSection), expected);
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The raw file is checked too: the stored form must be plain text with an [Orvelle] group and
    // the value written exactly as given.
    EXPECT_TRUE(content.contains("[Orvelle]"));
    EXPECT_TRUE(content.contains("Option8=True"));
}

TEST(IniSettings, EachEnvironmentHasItsOwnStore)
{
    {
        // The first environment ends at the closing brace, before the second one is made; the key
        // it wrote must not be visible from the second.
        TestEnvironment first;
        IniSettings().write(kApp, kSection, QStringLiteral("Extension"), QStringLiteral("xlsm"));
    }
    TestEnvironment second;
    EXPECT_FALSE(IniSettings().read(kApp, kSection, QStringLiteral("Extension")).has_value());
}

TEST(IniSettings, LastWriteWinsAndIsSeenByAnotherInstance)
{
    TestEnvironment env;
    // Two separate instances that work on the same store.
    IniSettings a, b;
    a.write(kApp, kSection, QStringLiteral("LastFolder"), QStringLiteral("C:\\one"));
    b.write(kApp, kSection, QStringLiteral("LastFolder"), QStringLiteral("C:\\two"));
    // Reading through a after b has written must give b's value, so a read cannot answer from
    // anything a kept from its own earlier write.
    EXPECT_EQ(a.read(kApp, kSection, QStringLiteral("LastFolder")), QStringLiteral("C:\\two"));
}

TEST(IniSettings, UnwritableFolderRaises)
{
    TestEnvironment env;
    // A file where the application's folder should be makes the store unwritable, also for root.
    env.writeFile(QStringLiteral("blocker"));
    // Set before ini is made and written to, so the write is aimed at a location below the regular
    // file "blocker".
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(env.root() + QStringLiteral("/blocker")));
    IniSettings ini;
    try {
        ini.write(kApp, kSection, QStringLiteral("Location"), QStringLiteral("x"));
        // Reached only if write returns normally.
        FAIL() << "no error raised";
    } catch (const RunTimeError& e) {
        // The failure must arrive as a RunTimeError carrying PathFileAccessError. An exception of
        // any other type escapes this catch and fails the test.
        EXPECT_EQ(e.number(), ErrorNumber::PathFileAccessError);
    }
}

// Texts that an INI encoding could bend: separators, its own escape and type markers, line
// breaks, every character of Windows-1252 (the scrambled sample list uses them all), and
// folders named in every script.
struct OddText
{
    const char* name;
    QString text;
};

// googletest calls this overload to print a parameter in its messages. A failing row then shows
// its short name rather than its text, which for the all-characters and every-script rows is long.
void PrintTo(const OddText& t, std::ostream* os)
{
    *os << t.name;
}

class IniRoundTrip : public ::testing::TestWithParam<OddText>
{
};

// Writer and reader are separate, short-lived instances, so the value must make the full trip out
// to the file and back.
TEST_P(IniRoundTrip, ValueComesBackUnchanged)
{
    TestEnvironment env;
    const QString text = GetParam().text;
    IniSettings().write(kApp, kSection, QStringLiteral("Snapshot"), text);
    const auto stored = IniSettings().read(kApp, kSection, QStringLiteral("Snapshot"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, text);
    // The size is compared on its own line, so a character lost or gained in the round trip is
    // also reported as a change in length.
    EXPECT_EQ(stored->size(), text.size());
}

QString allWindows1252Characters()
{
    QString s;
    // Codes 1 to 255, 255 characters in all, taken in order from Windows1252::character; code 0 is
    // left out.
    for (int c = 1; c < 256; ++c)
        s.append(Windows1252::character(c));
    return s;
}

QString folderInEveryScript()
{
    // Starts from a drive path, adds each script's sample name as one more folder level, and ends
    // with a backslash, as the Folder row does.
    QString s = QStringLiteral("C:\\home\\ann");
    for (const ScriptName& name : scriptNames())
        s += u'\\' + name.text;
    return s + u'\\';
}

// The last argument names each generated test after OddText::name, for example
// OddTexts/IniRoundTrip.ValueComesBackUnchanged/Commas. googletest accepts only letters, digits
// and underscores in these names, so the names stay in that form.
INSTANTIATE_TEST_SUITE_P(
    OddTexts, IniRoundTrip,
    ::testing::Values(
        OddText{"Folder", QStringLiteral("C:\\Users\\ann\\Desktop\\")},
        OddText{"NetworkPath", QStringLiteral("\\\\server\\share\\")},
        OddText{"Commas", QStringLiteral("a,b, c")}, OddText{"CommaSpace", QStringLiteral("one, two")},
        OddText{"VariantMarker", QStringLiteral("@Variant(x)")},
        OddText{"ByteArrayMarker", QStringLiteral("@ByteArray(abc)")}, OddText{"At", QStringLiteral("@")},
        OddText{"Padded", QStringLiteral(" padded ")}, OddText{"Quoted", QStringLiteral("\"quoted\"")},
        OddText{"Semicolon", QStringLiteral(";not a comment")}, OddText{"Hash", QStringLiteral("#hash")},
        OddText{"Equals", QStringLiteral("key=value")}, OddText{"Brackets", QStringLiteral("[Section]")},
        OddText{"LineBreaks", QStringLiteral("line1\r\nline2\rx\n")},
        OddText{"Tab", QStringLiteral("tab\there")},
        OddText{"Controls", QString(QChar(1)) + QStringLiteral("ctrl") + QChar(31) + QChar(127)},
        OddText{"TrueWord", QStringLiteral("True")}, OddText{"Zero", QStringLiteral("0")},
        OddText{"EveryWindows1252Character", allWindows1252Characters()},
        OddText{"FolderInEveryScript", folderInEveryScript()}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
