// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/registry/RegistryFile.h"
#include "platform/Ansi.h"
#include "support/ScriptNames.h"
#include "support/TestEnvironment.h"
#include "support/TestFileSystems.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kKey = QByteArrayLiteral("Software\\Kestrane PDF Writer");
const QString kKeyText = QStringLiteral("Software\\Kestrane PDF Writer");
// The access mask the tests open keys with; the tests below show that it lets a handle both set
// values and create sub-keys.
constexpr std::uint32_t kAccess = 0x3F;

class RegistryFileTest : public ::testing::Test
{
  protected:
    // Creates or opens the fixture key under the user root and expects return code 0. The handle
    // starts at 0, so a failed call that writes nothing hands back 0 and the following calls fail
    // on it.
    RegKey open(const QByteArray& subKey = kKey, std::uint32_t access = kAccess)
    {
        RegKey key = 0;
        EXPECT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, subKey, 0, access, &key), 0);
        return key;
    }
    // Always writes the string type, with the length passed apart from the data so that tests can
    // cut the data short or ask for more bytes than there are.
    long set(RegKey key, const QByteArray& name, const QByteArray& data, std::uint32_t length)
    {
        return registry.setValueEx(key, name, REG_SZ_TYPE, data, length);
    }
    // Reads by the text form of the path, the way the printer side asks, rather than through an
    // open handle.
    std::optional<QString> query(const QString& name) { return registry.queryString(kKeyText, name); }

    // An empty result when the file cannot be opened makes the later contains checks fail rather
    // than stop the test.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before registry, so it is constructed first and whatever environment it prepares is
    // already in place when registry is constructed and its file path fixed.
    TestEnvironment env;
    RegistryFile registry;
};

TEST_F(RegistryFileTest, LivesInTheUsersConfigFolder)
{
    // With XDG_CONFIG_HOME set to /tmp/x, the file is /tmp/x/registry/HKEY_CURRENT_USER.ini.
    EXPECT_EQ(registry.filePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/registry/HKEY_CURRENT_USER.ini"));
    EXPECT_FALSE(QFile::exists(registry.filePath())); // nothing is written before the first call
}

TEST_F(RegistryFileTest, ValuesWrittenThroughAHandleAreReadBackByAnotherReader)
{
    const RegKey key = open();
    EXPECT_NE(key, HKEY_CURRENT_USER_KEY);
    // 13 is the byte count of C:\out\Q1.pdf, with no terminating NUL.
    EXPECT_EQ(set(key, "OutputFile", "C:\\out\\Q1.pdf", 13), 0);
    EXPECT_EQ(set(key, "BypassSaveAs", "1", 1), 0);
    EXPECT_EQ(registry.closeKey(key), 0);

    // Another process sees what this one wrote.
    RegistryFile other(registry.filePath());
    EXPECT_EQ(other.queryString(kKeyText, QStringLiteral("OutputFile")), QStringLiteral("C:\\out\\Q1.pdf"));
    EXPECT_EQ(other.queryString(kKeyText, QStringLiteral("BypassSaveAs")), QStringLiteral("1"));
    // A missing value and a missing key both come back as nullopt, never as an empty string.
    EXPECT_EQ(other.queryString(kKeyText, QStringLiteral("Missing")), std::nullopt);
    EXPECT_EQ(other.queryString(QStringLiteral("Software\\Other"), QStringLiteral("OutputFile")),
              std::nullopt);

    // The file is readable text, one section per key.
    const QByteArray text = readAll(registry.filePath());
    // Each value is a quoted name, an equals sign and a quoted value on a line of its own, in the
    // order written, with backslashes doubled inside the quotes.
    EXPECT_TRUE(text.contains("[Software\\Kestrane PDF Writer]\n\"OutputFile\"=\"C:\\\\out\\\\Q1.pdf\"\n"
                              "\"BypassSaveAs\"=\"1\"\n"))
        << text.constData();
}

TEST_F(RegistryFileTest, CreatingAKeyStoresItEvenWithoutValues)
{
    const RegKey key = open();
    EXPECT_EQ(registry.closeKey(key), 0);
    EXPECT_TRUE(readAll(registry.filePath()).contains("[Software\\Kestrane PDF Writer]"));
    // Opening it again gives a fresh handle on the same key.
    const RegKey again = open();
    // Handles are not reused while the earlier one may still be in use, yet both name the same
    // section.
    EXPECT_NE(again, key);
    EXPECT_EQ(set(again, "OutputFile", "x", 1), 0);
    EXPECT_EQ(query(QStringLiteral("OutputFile")), QStringLiteral("x"));
}

TEST_F(RegistryFileTest, OnlyTheGivenDataLengthIsStored)
{
    struct Case
    {
        const char* what;
        QByteArray data;
        std::uint32_t length;
        QString stored;
    };
    // Every case writes the same value name, so each one overwrites the one before. Example: "cut
    // short" keeps the first 5 bytes, C:\ou; with 5 bytes ab\0cd the text stops at the NUL and ab
    // is stored.
    const Case cases[] = {
        {"whole text", "C:\\out\\Q1.pdf", 13, QStringLiteral("C:\\out\\Q1.pdf")},
        {"cut short", "C:\\out\\Q1.pdf", 5, QStringLiteral("C:\\ou")},
        {"nothing", "C:\\out\\Q1.pdf", 0, QString()},
        {"a terminating NUL included", QByteArray("1\0", 2), 2, QStringLiteral("1")},
        {"text ends at its first NUL", QByteArray("ab\0cd", 5), 5, QStringLiteral("ab")},
    };
    const RegKey key = open();
    for (const Case& c : cases) {
        EXPECT_EQ(set(key, "OutputFile", c.data, c.length), 0) << c.what;
        EXPECT_EQ(query(QStringLiteral("OutputFile")), c.stored) << c.what;
    }
    // A length beyond the data is refused and leaves the value as it was.
    EXPECT_EQ(set(key, "OutputFile", "abc", 4), RegistryFile::InvalidParameter);
    EXPECT_EQ(query(QStringLiteral("OutputFile")), QStringLiteral("ab"));
}
TEST_F(RegistryFileTest, DataIsUtf8TextCountedInBytes)
{
    const RegKey key = open();
    for (const ScriptName& name : scriptNames()) {
        SCOPED_TRACE(name.label);
        // What the program sends: the path in the code page, its length in bytes.
        const QString path =
            QStringLiteral("C:\\out\\") + name.text + u'\\' + name.text + QStringLiteral(".pdf");
        // The length passed is the encoded byte count, which for non-Latin scripts is larger than
        // the character count.
        const QByteArray bytes = Ansi::encode(path);
        ASSERT_EQ(set(key, "OutputFile", bytes, std::uint32_t(bytes.size())), 0);
        // A fresh reader on each pass proves that the text went through the file rather than
        // through a cache.
        EXPECT_EQ(RegistryFile(registry.filePath()).queryString(kKeyText, QStringLiteral("OutputFile")),
                  path);
        // Stored as UTF-8 text, backslashes escaped.
        QString escaped = path;
        escaped.replace(u'\\', QStringLiteral("\\\\"));
        EXPECT_TRUE(readAll(registry.filePath()).contains(escaped.toUtf8()));
        // A key or value named in that script works too.
        const QByteArray named = Ansi::encode(name.text);
        RegKey sub = 0;
        // The key name itself comes in the code page and must land as the same text that the
        // QString query below asks for.
        ASSERT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, "Software\\" + named, 0, kAccess, &sub), 0);
        ASSERT_EQ(set(sub, named, named, std::uint32_t(named.size())), 0);
        EXPECT_EQ(registry.queryString(QStringLiteral("Software\\") + name.text, name.text), name.text);
    }

    // A length that cuts a character, or bytes that are not UTF-8, leave "?": a path that names
    // no file, never a shorter valid one.
    const QByteArray cyrillic = Ansi::encode(QStringLiteral("C:\\out\\\u041E\u0442.pdf"));
    ASSERT_EQ(set(key, "OutputFile", cyrillic, 8), 0); // "C:\out\" and one byte of two
    EXPECT_EQ(query(QStringLiteral("OutputFile")), QStringLiteral("C:\\out\\?"));
    // A lone high byte that cannot start valid UTF-8 becomes one "?" while the rest of the path is
    // kept.
    const QByteArray latin1("C:\\out\\Zo\xEB.pdf");
    ASSERT_EQ(set(key, "OutputFile", latin1, std::uint32_t(latin1.size())), 0);
    EXPECT_EQ(query(QStringLiteral("OutputFile")), QStringLiteral("C:\\out\\Zo?.pdf"));
}

TEST_F(RegistryFileTest, AnyTextSurvivesTheFile)
{
    const RegKey key = open();
    // Holds every character a line-based file could take as syntax or lose: quotes, backslash,
    // equals, brackets, a line break, a tab, control bytes, comment marks, a percent escape and a
    // non-ASCII letter.
    const QString awkward = QStringLiteral("a\"b\\c=d[e]f\r\ng\th\x01i\x7Fj ; k # l %20 \u00FF");
    // The value name itself carries brackets, quotes and an equals sign, so names must be escaped
    // as well as values.
    const QByteArray name = QByteArrayLiteral("[odd] \"name\"=");
    const QByteArray data = Ansi::encode(awkward);
    ASSERT_EQ(set(key, name, data, std::uint32_t(data.size())), 0);
    // A plain value after the awkward one shows that the awkward one did not swallow or break the
    // lines after it.
    ASSERT_EQ(set(key, "Plain", "p", 1), 0);

    RegKey odd = 0;
    // Brackets, a percent escape and a control byte in a key path must not be taken as a section
    // end or decoded on reading.
    ASSERT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, "Software\\[x]%41\x01", 0, kAccess, &odd), 0);
    ASSERT_EQ(set(odd, "v", "w", 1), 0);

    RegistryFile other(registry.filePath());
    EXPECT_EQ(other.queryString(kKeyText, QString::fromLatin1(name)), awkward);
    EXPECT_EQ(other.queryString(kKeyText, QStringLiteral("Plain")), QStringLiteral("p"));
    EXPECT_EQ(other.queryString(QStringLiteral("Software\\[x]%41\x01"), QStringLiteral("v")),
              QStringLiteral("w"));
}

TEST_F(RegistryFileTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    const RegKey key = open();
    ASSERT_EQ(set(key, "OutputFile", "one", 3), 0);
    RegKey shouted = 0;
    ASSERT_EQ(
        registry.createKeyEx(HKEY_CURRENT_USER_KEY, "SOFTWARE\\kestrane pdf writer", 0, kAccess, &shouted),
        0);
    // The upper-case key and value names find the existing entries, so this write replaces "one"
    // instead of adding a second entry.
    ASSERT_EQ(set(shouted, "OUTPUTFILE", "two", 3), 0);

    EXPECT_EQ(query(QStringLiteral("outputfile")), QStringLiteral("two"));
    const QByteArray text = readAll(registry.filePath());
    // Only one section exists, still spelled as first written; the shouted spelling appears
    // nowhere in the file.
    EXPECT_EQ(text.count("[Software\\Kestrane PDF Writer]"), 1) << text.constData();
    EXPECT_FALSE(text.contains("SOFTWARE"));
    EXPECT_TRUE(text.contains("\"OutputFile\"=\"two\""));
}

TEST_F(RegistryFileTest, SubKeysOfAnOpenKey)
{
    RegKey software = 0;
    ASSERT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, "Software", 0, kAccess, &software), 0);
    RegKey printer = 0;
    // The sub-key path is taken relative to the open Software key, so the value lands under the
    // same full path that query reads.
    ASSERT_EQ(registry.createKeyEx(software, "Kestrane PDF Writer", 0, kAccess, &printer), 0);
    ASSERT_EQ(set(printer, "BypassSaveAs", "1", 1), 0);
    EXPECT_EQ(query(QStringLiteral("BypassSaveAs")), QStringLiteral("1"));

    // A key opened without the right to create sub-keys cannot create one.
    RegKey readOnly = 0;
    // Opened with access 0x1, which, per the test, lacks the right to create sub-keys.
    ASSERT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, "Software", 0, 0x1, &readOnly), 0);
    RegKey child = 0;
    EXPECT_EQ(registry.createKeyEx(readOnly, "New", 0, kAccess, &child), RegistryFile::AccessDenied);
}

TEST_F(RegistryFileTest, ReturnCodesOfMisuse)
{
    const RegKey key = open();
    RegKey out = 0;
    // 0x1234 was never handed out, so it counts as no open key.
    EXPECT_EQ(registry.createKeyEx(0x1234, kKey, 0, kAccess, &out), RegistryFile::InvalidHandle);
    // A leading backslash and an empty part between two backslashes both make the path invalid.
    EXPECT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, "\\Software", 0, kAccess, &out),
              RegistryFile::BadPathname);
    EXPECT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, "Software\\\\X", 0, kAccess, &out),
              RegistryFile::BadPathname);
    EXPECT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, kKey, 0, kAccess, nullptr),
              RegistryFile::InvalidParameter);
    // Only the string type is accepted; this four-byte value of another type is refused.
    EXPECT_EQ(registry.setValueEx(key, "Number", 4 /*REG_DWORD*/, QByteArray(4, '\0'), 4),
              RegistryFile::InvalidParameter);
    EXPECT_EQ(registry.setValueEx(0x1234, "OutputFile", REG_SZ_TYPE, "x", 1), RegistryFile::InvalidHandle);

    // Writing needs the right to set values.
    const RegKey queryOnly = open(kKey, 0x1);
    EXPECT_EQ(set(queryOnly, "OutputFile", "x", 1), RegistryFile::AccessDenied);
    EXPECT_EQ(query(QStringLiteral("OutputFile")), std::nullopt);

    // A handle is good until it is closed, once.
    EXPECT_EQ(registry.closeKey(key), 0);
    // Closing frees the handle, so a second close and any later use of it fail as invalid.
    EXPECT_EQ(registry.closeKey(key), RegistryFile::InvalidHandle);
    EXPECT_EQ(set(key, "OutputFile", "x", 1), RegistryFile::InvalidHandle);
    EXPECT_EQ(registry.closeKey(0x1234), RegistryFile::InvalidHandle);
    // Closing the predefined root handle succeeds.
    EXPECT_EQ(registry.closeKey(HKEY_CURRENT_USER_KEY), 0);
}

// The printer may read while the program writes: a write replaces the file in one rename, so
// whoever holds the old file reads it whole and the folder keeps no leftovers.
TEST_F(RegistryFileTest, AWriteReplacesTheFileInOneRename)
{
    const RegKey key = open();
    ASSERT_EQ(set(key, "OutputFile", "C:\\first.pdf", 12), 0);
    const QByteArray before = readAll(registry.filePath());

    QFile reader(registry.filePath());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    // The reader opens the old file before the second write, then keeps that open file, so what it
    // reads shows whether the file was changed in place.
    struct stat oldStat
    {
    };
    ASSERT_EQ(fstat(reader.handle(), &oldStat), 0);

    ASSERT_EQ(set(key, "OutputFile", "C:\\second.pdf", 13), 0);

    struct stat newStat
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(registry.filePath()).constData(), &newStat), 0);
    // A new inode at the path shows that the file was replaced, not rewritten in place.
    EXPECT_NE(newStat.st_ino, oldStat.st_ino);
    // The open reader still sees the first content whole, with nothing of the second write mixed
    // in.
    EXPECT_EQ(reader.readAll(), before);
    EXPECT_EQ(query(QStringLiteral("OutputFile")), QStringLiteral("C:\\second.pdf"));

    // Hidden files are listed too, so a leftover temporary file would show up here.
    const QStringList left =
        QDir(QFileInfo(registry.filePath()).path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("HKEY_CURRENT_USER.ini")});
}

TEST_F(RegistryFileTest, AFileItCannotReadIsNeverOverwritten)
{
    // A folder where the file should be: reading fails, and the write must not replace it.
    QDir().mkpath(registry.filePath());
    RegKey key = 0;
    EXPECT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, kKey, 0, kAccess, &key),
              RegistryFile::RegistryIoFailed);
    EXPECT_TRUE(QFileInfo(registry.filePath()).isDir());
    EXPECT_EQ(query(QStringLiteral("OutputFile")), std::nullopt);
}

// A write that meets a full disk says so in its own code (the runtime then reports its "Disk
// full"), and the values written before stay readable.
TEST_F(RegistryFileTest, AFullDiskIsSaidSoAndKeepsTheEarlierValues)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root, as the tests run in CI";
    const QString folder = QFileInfo(registry.filePath()).path();
    QDir().mkpath(folder);
    // Runs the steps inside a small mounted file system and returns nullopt when it cannot mount.
    // The lambda packs both codes and the value read afterwards into one string that is checked
    // outside.
    const std::optional<QByteArray> answer = TestFileSystems::inSmallFileSystem(folder, [&] {
        const RegKey key = open();
        const long first = set(key, "OutputFile", "C:\\first.pdf", 12);
        // Fill what is left of the disk.
        QFile filler(folder + QStringLiteral("/filler"));
        if (filler.open(QIODevice::WriteOnly)) {
            const QByteArray block(4096, 'x');
            // Writes blocks until a write comes up short or a flush fails, which leaves no room
            // for the registry's next file.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        const long second = set(key, "OutputFile", "C:\\second.pdf", 13);
        return QByteArray::number(first) + ' ' + QByteArray::number(second) + ' ' +
               query(QStringLiteral("OutputFile")).value_or(QStringLiteral("none")).toUtf8();
    });
    ASSERT_TRUE(answer) << "cannot mount";
    // The first write returns 0. The write on the full disk returns 112, its own code, and the
    // value from the first write is still read back.
    EXPECT_EQ(*answer, "0 112 C:\\first.pdf");
}

TEST_F(RegistryFileTest, DamagedLinesDoNotCostTheOtherValues)
{
    QDir().mkpath(QFileInfo(registry.filePath()).path());
    QFile f(registry.filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Holds a line before any section, CRLF line ends, a value with no closing quote and a line
    // that is not a value. Only the damaged lines may be lost.
    f.write("garbage before any key\n"
            "[Software\\Kestrane PDF Writer]\r\n"
            "\"OutputFile\"=\"C:\\\\kept.pdf\"\r\n"
            "\"Broken\"=\"no end\n"
            "not a value line\n"
            "\"BypassSaveAs\"=\"1\"\n");
    f.close();

    EXPECT_EQ(query(QStringLiteral("OutputFile")), QStringLiteral("C:\\kept.pdf"));
    EXPECT_EQ(query(QStringLiteral("BypassSaveAs")), QStringLiteral("1"));
    EXPECT_EQ(query(QStringLiteral("Broken")), std::nullopt);

    // Writing after loading a damaged file keeps the values that were readable in it.
    const RegKey key = open();
    ASSERT_EQ(set(key, "BypassSaveAs", "0", 1), 0);
    EXPECT_EQ(query(QStringLiteral("OutputFile")), QStringLiteral("C:\\kept.pdf"));
    EXPECT_EQ(query(QStringLiteral("BypassSaveAs")), QStringLiteral("0"));
}

} // namespace
