// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FileTree.h"
#include "support/QtPrinting.h"
#include "support/RecordingReporter.h"

#include "app/SampleFiles.h"
#include "platform/HostPath.h"
#include "platform/Windows1252.h"
#include "platform/ini/IniSettings.h"
#include "platform/posix/PosixFileSystem.h"
#include "settings/SettingsStore.h"
#include "support/FakeControls.h"
#include "support/FakeServices.h"
#include "support/ScriptNames.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The same keyword scrambles and unscrambles the Snapshot record in every test below.
const QString kKeyword = QStringLiteral("tarnwick");
TEST(ScrambleTextTest, ShiftsEachByteByTheKeyword)
{
    FakeUi ui;
    // a+t = 213 (Windows-1252 "Õ"), b+a = 195 ("Ã"); "ÿ" is the bytes C3 BF: 195+r(114) = 309
    // wraps to 54 ("6"), 191+n(110) = 301 to 46 ("."); the keyword starts over after 8 bytes.
    EXPECT_EQ(SampleFiles::ScrambleText(ui, QStringLiteral("ab\u00FF"), kKeyword),
              QStringLiteral("\u00D5\u00C36."));
    // Nine bytes of 1 each get one keyword letter added; the ninth reuses t, so u appears at both
    // ends.
    EXPECT_EQ(SampleFiles::ScrambleText(ui, QStringLiteral("\x01\x01\x01\x01\x01\x01\x01\x01\x01"), kKeyword),
              QStringLiteral("ubsoxjdlu"));
    // A shifted byte of 128 to 159 is kept as its Windows-1252 character, as it always was:
    // 12+t(116) = 128 is "€", 32+a(97) = 129 is the unassigned slot, U+0081.
    EXPECT_EQ(SampleFiles::ScrambleText(ui, QStringLiteral("\x0C "), kKeyword),
              QStringLiteral("\u20AC\u0081"));
    EXPECT_EQ(SampleFiles::ScrambleText(ui, QString(), kKeyword), QString());
    EXPECT_EQ(ui.processEventsCalls, 15); // once per byte
}

TEST(ScrambleTextTest, EveryByteFrom1To255AndEveryNameComesBack)
{
    FakeUi ui;
    // Text whose bytes cover 1 to 255 wherever UTF-8 allows them, and names in every script.
    QString all;
    for (int code = 1; code <= 255; ++code)
        all.append(Windows1252::character(code));
    for (const ScriptName& name : scriptNames())
        all += u'|' + name.text;
    const QByteArray bytes = all.toUtf8();
    // The prefixes of 0 to 7 one-byte x's move every byte under each of the 8 keyword letters.
    for (int shift = 0; shift < 8; ++shift) { // every byte meets every keyword letter
        const QString text = QString(shift, u'x') + all;
        const QString scrambled = SampleFiles::ScrambleText(ui, text, kKeyword);
        // One output character per UTF-8 byte, the x's included.
        EXPECT_EQ(scrambled.size(), bytes.size() + shift);
        // Wrapping by 255, not 256, keeps each shifted byte within 1 to 255, so no NUL appears.
        EXPECT_FALSE(scrambled.contains(QChar(u'\0')));
        for (const QChar c : scrambled)
            EXPECT_TRUE(c == u'?' || Windows1252::code(c) != '?') << "one Windows-1252 character per byte";
        EXPECT_EQ(SampleFiles::UnscrambleText(ui, scrambled, kKeyword), text) << shift;
    }
}

// A list recorded while Windows-1252 was the code page, one byte per character, still reads
// back as it was recorded, accents included.
TEST(ScrambleTextTest, AListRecordedInWindows1252ReadsBack)
{
    FakeUi ui;
    const auto recordedThen = [](const QString& path) {
        QString recorded;
        for (qsizetype i = 0; i < path.size(); ++i) {
            // Rebuilds the old one-byte-per-character record: the Windows-1252 code plus the
            // keyword letter, less 255 once it reaches 256.
            int code = Windows1252::code(path.at(i)) + kKeyword.at(i % kKeyword.size()).unicode();
            if (code >= 256)
                code -= 255;
            recorded.append(Windows1252::character(code));
        }
        return recorded;
    };
    const QString accented = QStringLiteral("C:\\Users\\Jos\u00E9\\Samples\\Zo\u00EB \u20AC.xlsx");
    EXPECT_EQ(SampleFiles::UnscrambleText(ui, recordedThen(accented), kKeyword), accented);
    // Plain ASCII is recorded now exactly as then.
    const QString ascii = QStringLiteral("C:\\Program Files\\Samples\\Q1 ~$#.xlsx|C:\\x\\b.xls");
    // For ASCII the UTF-8 bytes equal the Windows-1252 codes, so the new record is identical to
    // the old one.
    EXPECT_EQ(SampleFiles::ScrambleText(ui, ascii, kKeyword), recordedThen(ascii));
}

TEST(ScrambleTextTest, OverlongTextsOverflow)
{
    FakeUi ui;
    // 32767 is the largest count that fits; one more character raises on both the scramble and
    // unscramble side.
    const QString longText(32768, u'a');
    EXPECT_THROW(SampleFiles::ScrambleText(ui, longText, kKeyword), RunTimeError);
    EXPECT_THROW(SampleFiles::UnscrambleText(ui, longText, kKeyword), RunTimeError);
    EXPECT_EQ(SampleFiles::ScrambleText(ui, longText.left(32767), kKeyword).size(), 32767);
    // The counters count bytes: 16384 two-byte characters are one byte too many.
    EXPECT_THROW(SampleFiles::ScrambleText(ui, QString(16384, QChar(0x0436)), kKeyword), RunTimeError);
    // U+0436 takes two UTF-8 bytes: 16383 of them and one a make 32767 bytes, which fits and comes
    // out as 32767 characters.
    EXPECT_EQ(SampleFiles::ScrambleText(ui, QString(16383, QChar(0x0436)) + u'a', kKeyword).size(), 32767);
}

// Three files and one folder under app/Samples; the UI reports the Windows form of app as the
// program folder.
class SampleFilesTest : public ::testing::Test
{
  protected:
    SampleFilesTest()
    {
        tree.file(QStringLiteral("app/Samples/Quarterly Sales.xlsx"));
        tree.file(QStringLiteral("app/Samples/budget.xlsx"));
        tree.file(QStringLiteral("app/Samples/readme.txt"));
        tree.dir(QStringLiteral("app/Samples/nested"));
        ui.appFolder = tree.win(QStringLiteral("app"));
    }

    QString sample(const char* name) const
    {
        return tree.win(QStringLiteral("app\\Samples\\") + QString::fromLatin1(name));
    }
    // The Snapshot record read back as plain text.
    QString recorded()
    {
        return SampleFiles::UnscrambleText(ui, settings.values.value(QStringLiteral("Snapshot")), kKeyword);
    }

    TestEnvironment env;
    FileTree tree{env};
    PosixFileSystem fs;
    FakeUi ui;
    FakeShell shell;
    MemorySettings settings;
    SettingsStore store{settings};
    RecordingReporter reporter;
    FakeListView list;
    // Members are built in declaration order, so samples must stay after the services it is given,
    // and store after settings.
    SampleFiles samples{ui, fs, shell, store, reporter};
};

// Only files are recorded, not the folder nested, joined by bars in the order the listing gives
// them.
TEST_F(SampleFilesTest, RecordsTheSamplesScrambledInListingOrder)
{
    samples.RecordSampleFiles();
    const QString expected =
        sample("budget.xlsx") + u'|' + sample("Quarterly Sales.xlsx") + u'|' + sample("readme.txt");
    // The stored text differs from the plain list, so the record really is scrambled.
    EXPECT_NE(settings.values.value(QStringLiteral("Snapshot")), expected);
    EXPECT_EQ(recorded(), expected);
}

// readme is deleted after recording, so loading skips it. The hand-added budget text matches
// exactly and is not added twice, while the case-only variant does not count as present.
TEST_F(SampleFilesTest, LoadingAddsEachExistingSampleOnceAndAsksEveryTime)
{
    samples.RecordSampleFiles();
    QFile::remove(tree.host(QStringLiteral("app/Samples/readme.txt")));
    list.setTexts({sample("budget.xlsx")});   // added by hand, same text
    list.add(sample("quarterly Sales.xlsx")); // differs in case only
    ui.nextAnswers = {MsgBoxResult::No, MsgBoxResult::Yes};
    samples.PushButton8_Click(list);
    // The second click adds nothing new but still asks the question.
    samples.PushButton8_Click(list);

    EXPECT_EQ(list.texts(), (QStringList{sample("budget.xlsx"), sample("quarterly Sales.xlsx"),
                                         sample("Quarterly Sales.xlsx")}));
    ASSERT_EQ(ui.messages.size(), 2);
    for (const ShownMessage& m : ui.messages) {
        EXPECT_EQ(m.text,
                  QStringLiteral(
                      "Would you like this software to open the folder where these sample files are stored "
                      "(so that you can view them before working with them)?"));
        EXPECT_EQ(m.buttons, MsgBoxButtons::YesNo);
        EXPECT_EQ(m.icon, MsgBoxIcon::None);
        EXPECT_EQ(m.title, QString());
    }
    // Only the Yes answer opens the folder, quoted and ending in a backslash.
    EXPECT_EQ(shell.opened, QStringList{u'"' + ui.appFolder + QStringLiteral("\\Samples\\\"")});
    EXPECT_TRUE(reporter.lines().isEmpty());
}

// A program folder and samples named in every script are recorded and loaded exactly; a
// sample whose host name is not UTF-8 cannot be opened and is left out of the record.
TEST_F(SampleFilesTest, NamesInEveryScriptAreRecordedAndLoadedExactly)
{
    // A program folder name outside Latin-1 that includes a character beyond the Basic
    // Multilingual Plane.
    const QString app = QStringLiteral("\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u0430 \U0001F4CA");
    QStringList expected;
    for (const ScriptName& name : scriptNames())
        tree.file(app + QStringLiteral("/Samples/") + name.text + QStringLiteral(".xlsx"));
    // A sample whose host name is raw bytes that are not UTF-8.
    env.writeRawFile(QFile::encodeName(app) + "/Samples/" + rawHostName() + ".xlsx");
    ui.appFolder = tree.win(app);
    for (const QString& name : fs.listDirectory(ui.appFolder + QStringLiteral("\\Samples\\*.xlsx"), 6)) {
        if (name != rawHostNameText() + QStringLiteral(".xlsx"))
            expected.append(ui.appFolder + QStringLiteral("\\Samples\\") + name);
    }
    // The raw name is left out, so one path per script name is expected.
    ASSERT_EQ(expected.size(), qsizetype(scriptNames().size()));

    samples.RecordSampleFiles();
    EXPECT_EQ(recorded(), expected.join(u'|'));

    ui.nextAnswers = {MsgBoxResult::No};
    samples.PushButton8_Click(list);
    EXPECT_EQ(list.texts(), expected);
    EXPECT_TRUE(reporter.lines().isEmpty());
}

TEST_F(SampleFilesTest, WithoutSamplesTheButtonOnlyAsks)
{
    // With the Samples folder moved away, an empty record is still stored, rather than no record.
    QFile::rename(tree.host(QStringLiteral("app/Samples")), tree.host(QStringLiteral("app/Elsewhere")));
    samples.RecordSampleFiles();
    EXPECT_EQ(settings.values.value(QStringLiteral("Snapshot"), QStringLiteral("<absent>")), QString());
    ui.nextAnswers = {MsgBoxResult::No};
    samples.PushButton8_Click(list);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(ui.messages.size(), 1);

    // An absent record reads as the word False, which names no file.
    settings.values.remove(QStringLiteral("Snapshot"));
    samples.PushButton8_Click(list);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(SampleFilesTest, AnOverlongRecordIsReported)
{
    // 40000 characters are past the 32767 limit, so reading the record overflows.
    settings.values.insert(QStringLiteral("Snapshot"), QString(40000, u'x'));
    samples.PushButton8_Click(list);
    // Reported as number|place|position; overflow is 6, as in the Trap tests, and no question
    // follows.
    EXPECT_EQ(reporter.lines(),
              QStringList{QStringLiteral("6|in Quennet2021/08/31.Form1.PushButton8_Click |100")});
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(SampleFilesTest, TheRecordSurvivesTheRealSettingsFile)
{
    // Real settings file: a second SampleFiles object stands for the next start and loads what the
    // first recorded.
    IniSettings ini;
    SettingsStore iniStore(ini);
    SampleFiles real(ui, fs, shell, iniStore, reporter);
    real.RecordSampleFiles();
    ui.nextAnswers = {MsgBoxResult::No};
    SampleFiles afterRestart(ui, fs, shell, iniStore, reporter);
    afterRestart.LoadSampleFiles(list);
    EXPECT_EQ(list.texts(),
              (QStringList{sample("budget.xlsx"), sample("Quarterly Sales.xlsx"), sample("readme.txt")}));
}

} // namespace

namespace {

// The workbooks that the build puts beside the program are the ones a first start records.
TEST(BundledSamplesTest, AreRecordedAtFirstStartAndLoadedAsWorkbooks)
{
    TestEnvironment env;
    PosixFileSystem fs;
    FakeUi ui;
    // The build defines ORVELLE_APP_DIR as the folder that holds the bundled samples.
    ui.appFolder = TestEnvironment::windowsPath(QStringLiteral(ORVELLE_APP_DIR));
    FakeShell shell;
    MemorySettings settings;
    SettingsStore store(settings);
    RecordingReporter reporter;
    SampleFiles samples(ui, fs, shell, store, reporter);
    samples.RecordSampleFiles();

    const QString folder = ui.appFolder + QStringLiteral("\\Samples\\");
    const QStringList expected{folder + QStringLiteral("Household Budget.xlsx"),
                               folder + QStringLiteral("Quarterly Sales.xlsx"),
                               folder + QStringLiteral("Wide Inventory.xlsx")};
    EXPECT_EQ(SampleFiles::UnscrambleText(ui, settings.values.value(QStringLiteral("Snapshot")), kKeyword),
              expected.join(u'|'));

    FakeListView list;
    ui.nextAnswers = {MsgBoxResult::Yes};
    samples.PushButton8_Click(list);
    EXPECT_EQ(list.texts(), expected);
    for (const QString& path : expected) {
        QFile file(*HostPath::toHost(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        // An .xlsx file is a ZIP package, which starts with the bytes PK.
        EXPECT_EQ(file.read(2), QByteArrayLiteral("PK")) << "an .xlsx package: " << qPrintable(path);
    }
    EXPECT_EQ(shell.opened, QStringList{u'"' + folder + u'"'});
}

} // namespace
