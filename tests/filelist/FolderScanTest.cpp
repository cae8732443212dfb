// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FileTree.h"
#include "support/QtPrinting.h"
#include "support/RecordingReporter.h"

#include "filelist/FolderScan.h"
#include "filelist/ListEditing.h"
#include "platform/posix/PosixFileSystem.h"
#include "settings/SettingsStore.h"
#include "support/FailingFileSystem.h"
#include "support/FakeControls.h"
#include "support/FakeServices.h"
#include "support/ScriptNames.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary tree and fresh fakes; FolderScan reads the disk through a real
// PosixFileSystem wrapped in FailingFileSystem, so a single operation can be made to fail while
// everything else touches real files.
class FolderScanTest : public ::testing::Test
{
  protected:
    FolderScanTest()
    {
        // A workbook tree with everything the scan must leave out.
        tree.file(QStringLiteral("top/Book1.xlsx"));
        // A name with attributes 0x22 (34); it is absent from every expected list.
        tree.file(QStringLiteral("top/~$Book1.xlsx"));
        tree.setDosAttrib(QStringLiteral("top/~$Book1.xlsx"), "0x22");
        tree.file(QStringLiteral("top/REPORT.XLSX"));
        tree.file(QStringLiteral("top/notes.txt"));
        tree.file(QStringLiteral("top/.hidden.xlsx")); // hidden + archive = 34
        // h34 and h35 differ only in the read-only bit, and the expected lists leave out h34 but
        // keep h35, so the hidden bit alone does not decide what is left out.
        tree.file(QStringLiteral("top/h34.xlsx"));
        tree.setDosAttrib(QStringLiteral("top/h34.xlsx"), "0x22");
        tree.file(QStringLiteral("top/h35.xlsx"));
        tree.setDosAttrib(QStringLiteral("top/h35.xlsx"), "0x23");
        tree.file(QStringLiteral("top/r\u20ACport.xlsx"));
        tree.file(QStringLiteral("top/\u65E5\u5831.xlsx"));
        env.writeRawFile("top/" + rawHostName() + ".xlsx"); // shows "?": names nothing, left out
        env.mkdirRaw("top/" + rawHostName());               // not followed
        env.writeRawFile("top/" + rawHostName() + "/r.xlsx");
        tree.file(QStringLiteral("top/a/a1.xlsx"));
        tree.file(QStringLiteral("top/a/deep/d.xlsx"));
        tree.file(QStringLiteral("top/B/b.xlsx"));
        tree.file(QStringLiteral("top/.cfg/c.xlsx"));
        tree.file(QStringLiteral("top/sys/s.xlsx"));
        tree.file(QStringLiteral("top/sys/under/u.xlsx"));
        // With 0x16 on the folder, nothing below sys appears when top is scanned, yet picking sys
        // itself still lists its own file.
        tree.setDosAttrib(QStringLiteral("top/sys"), "0x16");
        // A link to that folder; no expected list has an entry under syslink.
        tree.symlink(QStringLiteral("top/syslink"), tree.host(QStringLiteral("top/sys")));
        tree.file(QStringLiteral("top/\u20ACuro/e.xlsx"));
        tree.file(QStringLiteral("top/\u65E5\u672C/j.xlsx"));
        // Gives the folder picker a known start folder and lets tests see whether LastFolder was
        // overwritten.
        store.write(SettingsKey::LastFolder, QStringLiteral("C:\\previous"));
    }

    // Turns relative paths, written with backslashes, into the full Windows paths the list holds,
    // keeping the given order.
    QStringList paths(std::initializer_list<const char*> relatives) const
    {
        QStringList out;
        for (const char* r : relatives)
            out.append(tree.win(QString::fromUtf8(r)));
        return out;
    }

    // Queues one answer for the extension box and one result for the folder picker, then clicks
    // the button; an empty answer or an empty folder plays the part of Cancel.
    void scan(const QString& answer, const QString& folder)
    {
        ui.nextInputs = {answer};
        folderDialog.nextResults = {folder};
        folderScan.PushButton4_Click();
    }

    // Members are built in declaration order, and tree, fs, store and folderScan hold references
    // to members declared above them, so reordering these lines can hand them an unbuilt object.
    TestEnvironment env;
    FileTree tree{env};
    PosixFileSystem posix;
    FailingFileSystem fs{posix};
    FakeUi ui;
    FakeFolderDialog folderDialog;
    MemorySettings settings;
    SettingsStore store{settings};
    FakeWindow window;
    FakeListView list;
    RecordingReporter reporter;
    FolderScan folderScan{window, list, ui, fs, folderDialog, store, reporter};
};

TEST_F(FolderScanTest, AsksForTheExtensionAndTheFolder)
{
    scan(QStringLiteral("xlsx"), QString());
    ASSERT_EQ(ui.inputBoxes.size(), 1);
    EXPECT_EQ(ui.inputBoxes[0].prompt,
              QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt "
                             "files, doc for all doc files, etc.)"));
    EXPECT_EQ(ui.inputBoxes[0].title, QString());
    EXPECT_EQ(ui.inputBoxes[0].defaultText, QStringLiteral("xls"));
    ASSERT_EQ(folderDialog.calls.size(), 1);
    EXPECT_EQ(folderDialog.calls[0].prompt, QStringLiteral("Please select folder:"));
    EXPECT_EQ(folderDialog.calls[0].startFolder, QStringLiteral("C:\\previous"));
    // Cancelling the picker keeps the extension but nothing else.
    EXPECT_EQ(settings.values.value(QStringLiteral("Extension")), QStringLiteral("xlsx"));
    EXPECT_EQ(settings.values.value(QStringLiteral("LastFolder")), QStringLiteral("C:\\previous"));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(window.pointerHistory.isEmpty());

    scan(QStringLiteral(" XLS "), QString());
    // The extension saved by the first run becomes the default text of the next box.
    EXPECT_EQ(ui.inputBoxes[1].defaultText, QStringLiteral("xlsx"));
    EXPECT_EQ(settings.values.value(QStringLiteral("Extension")), QStringLiteral(" XLS ")); // as typed
}

TEST_F(FolderScanTest, CancellingTheExtensionChangesNothing)
{
    // Drops the LastFolder write made by the constructor, so only writes made by the scan are
    // checked.
    settings.writes.clear();
    scan(QString(), tree.win(QStringLiteral("top")));
    EXPECT_TRUE(settings.writes.isEmpty());
    EXPECT_TRUE(folderDialog.calls.isEmpty());
    EXPECT_EQ(list.count(), 0);
}

TEST_F(FolderScanTest, AddsMatchingFilesOfTheWholeTreeFolderByFolder)
{
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("top")));
    // The order is breadth-first: the files of top, then those of its direct subfolders, then
    // a\deep; within a folder names sort without regard to case, so B follows a. The lock file,
    // h34, .hidden, notes.txt, the "?" entries, sys and syslink are left out.
    EXPECT_EQ(list.texts(),
              paths({"top\\Book1.xlsx", "top\\h35.xlsx", "top\\REPORT.XLSX", "top\\r\u20ACport.xlsx",
                     "top\\\u65E5\u5831.xlsx", "top\\.cfg\\c.xlsx", "top\\a\\a1.xlsx", "top\\B\\b.xlsx",
                     "top\\\u20ACuro\\e.xlsx", "top\\\u65E5\u672C\\j.xlsx", "top\\a\\deep\\d.xlsx"}));
    EXPECT_EQ(settings.values.value(QStringLiteral("LastFolder")), tree.win(QStringLiteral("top")));
    // Exactly one hourglass-then-default pair: the pointer is set busy once for the whole scan and
    // restored at its end.
    EXPECT_EQ(window.pointerHistory, (QList<int>{MousePointer::Hourglass, MousePointer::Default}));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(reporter.lines().isEmpty()) << qPrintable(reporter.lines().join(u'\n'));
}

TEST_F(FolderScanTest, TheAnswerBecomesThePattern)
{
    // Each answer becomes a "*." pattern, as the ".xlsx" row shows; matching ignores case, so XLSX
    // finds lower-case names too, and "*" adds notes.txt but still leaves out the hidden entries.
    const struct
    {
        const char* answer;
        QStringList expected;
    } rows[] = {
        {"txt", paths({"top\\notes.txt"})},
        {"*", paths({"top\\Book1.xlsx", "top\\h35.xlsx", "top\\notes.txt", "top\\REPORT.XLSX",
                     "top\\r\u20ACport.xlsx", "top\\\u65E5\u5831.xlsx", "top\\.cfg\\c.xlsx",
                     "top\\a\\a1.xlsx", "top\\B\\b.xlsx", "top\\\u20ACuro\\e.xlsx",
                     "top\\\u65E5\u672C\\j.xlsx", "top\\a\\deep\\d.xlsx"})},
        {".xlsx", {}}, // "*..xlsx"
        {"doc", {}},
        {"XLSX", paths({"top\\Book1.xlsx", "top\\h35.xlsx", "top\\REPORT.XLSX", "top\\r\u20ACport.xlsx",
                        "top\\\u65E5\u5831.xlsx", "top\\.cfg\\c.xlsx", "top\\a\\a1.xlsx", "top\\B\\b.xlsx",
                        "top\\\u20ACuro\\e.xlsx", "top\\\u65E5\u672C\\j.xlsx", "top\\a\\deep\\d.xlsx"})},
    };
    for (const auto& row : rows) {
        // Scans append to the list, so each row starts from an empty one.
        list.clear();
        scan(QString::fromLatin1(row.answer), tree.win(QStringLiteral("top")));
        EXPECT_EQ(list.texts(), row.expected) << row.answer;
    }
}

TEST_F(FolderScanTest, NamesInEveryScriptAreFoundAndFollowed)
{
    QStringList expected;
    // Each script name gets a folder and, inside it, a workbook of the same name, so both
    // following a folder and matching a file are tested for every script.
    for (const ScriptName& name : scriptNames()) {
        const QString file =
            QStringLiteral("scripts/") + name.text + u'/' + name.text + QStringLiteral(".xlsx");
        tree.file(file);
        expected.append(tree.win(file));
    }
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("scripts")));
    QStringList added = list.texts();
    // Both sides are sorted because only the set of added paths is checked here, not the scan's
    // order across scripts.
    added.sort();
    expected.sort();
    EXPECT_EQ(added, expected);
    EXPECT_EQ(settings.values.value(QStringLiteral("LastFolder")), tree.win(QStringLiteral("scripts")));
    EXPECT_TRUE(reporter.lines().isEmpty()) << qPrintable(reporter.lines().join(u'\n'));

    // A picked folder named in those scripts is scanned and remembered as it is named.
    const ScriptName& arabic = scriptNames()[3];
    // The fourth script name is picked; its folder holds exactly one workbook, the one the filter
    // below finds.
    list.clear();
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("scripts/") + arabic.text));
    EXPECT_EQ(list.texts(), QStringList{expected.filter(arabic.text + QStringLiteral(".xlsx")).first()});
    EXPECT_EQ(settings.values.value(QStringLiteral("LastFolder")),
              tree.win(QStringLiteral("scripts/") + arabic.text));
}

TEST_F(FolderScanTest, ScanningTwiceListsTwice)
{
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("top\\a")));
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("top\\a")));
    // Nothing is de-duplicated: the second scan adds the same two paths again after the first two.
    EXPECT_EQ(list.texts(),
              paths({"top\\a\\a1.xlsx", "top\\a\\deep\\d.xlsx", "top\\a\\a1.xlsx", "top\\a\\deep\\d.xlsx"}));
}

TEST_F(FolderScanTest, LinksBackUpTheTreeEndTheScanAndLinksAcrossAreSearchedUnderTheirName)
{
    // up points to top, self back to deep, drive_z to the host root and toA sideways to a.
    tree.symlink(QStringLiteral("top/a/up"), QStringLiteral(".."));
    tree.symlink(QStringLiteral("top/a/deep/self"), tree.host(QStringLiteral("top/a/deep")));
    tree.symlink(QStringLiteral("top/B/drive_z"), QStringLiteral("/"));
    tree.symlink(QStringLiteral("top/B/toA"), QStringLiteral("../a"));
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("top\\a")) + u'\\'); // as a drive root is picked
    // Neither up nor self adds anything, so the scan neither climbs out of a nor loops inside it.
    EXPECT_EQ(list.texts(), paths({"top\\a\\a1.xlsx", "top\\a\\deep\\d.xlsx"}));
    list.clear();
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("top\\B")));
    // From B, toA is followed and its files are listed under the link's own path, while drive_z
    // adds nothing.
    EXPECT_EQ(list.texts(), paths({"top\\B\\b.xlsx", "top\\B\\toA\\a1.xlsx", "top\\B\\toA\\deep\\d.xlsx"}));
    EXPECT_TRUE(reporter.lines().isEmpty()) << qPrintable(reporter.lines().join(u'\n'));
    EXPECT_EQ(window.mousePointer(), MousePointer::Default);
}

TEST_F(FolderScanTest, APickedHiddenSystemFolderKeepsItsOwnFiles)
{
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("top\\sys")));
    EXPECT_EQ(list.texts(), paths({"top\\sys\\s.xlsx"}));
}

TEST_F(FolderScanTest, UnreadableAttributesAreReportedAndTheFileAdded)
{
    // Makes reading the attributes of b.xlsx fail with error 75 while the file itself stays
    // readable.
    fs.failOn(FailingFileSystem::Op::Attributes, tree.win(QStringLiteral("top\\B\\b.xlsx")), 75);
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("top\\B")));
    EXPECT_EQ(list.texts(), paths({"top\\B\\b.xlsx"}));
    // The failure is reported once with the error number, the handler's location text and line tag
    // 126, and the file is still added.
    EXPECT_EQ(reporter.lines(),
              QStringList{QStringLiteral("75|in Quennet2021/08/31.Form1.PushButton4_Click |126")});
    EXPECT_EQ(window.mousePointer(), MousePointer::Default);
}

TEST_F(FolderScanTest, AFolderWithoutMatchesAddsNothingAndSaysNothing)
{
    // An empty subfolder checks that descending into a folder with no files neither adds nor
    // warns.
    tree.dir(QStringLiteral("empty/inner"));
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("empty")));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(window.pointerHistory, (QList<int>{MousePointer::Hourglass, MousePointer::Default}));
}

TEST_F(FolderScanTest, EditingWaitsWhileTheScanRunsButAddingDoesNot)
{
    list.setTexts({QStringLiteral("C:\\before.xlsx")});
    // select is 1-based; the Delete key below would remove this entry if editing were allowed.
    list.select(1);
    ListEditing editing(window, list, ui, reporter);
    bool clicked = false;
    // Runs on the scan's first call to process events, while the hourglass is up; the flag keeps
    // it from running on later calls.
    ui.onProcessEvents = [&] {
        if (clicked)
            return;
        clicked = true;
        editing.PushButton6_Click(); // Clear List
        editing.ListView1_KeyDown(46);
        list.add(QStringLiteral("C:\\dropped.xlsx")); // an adding path runs inside the scan
    };
    scan(QStringLiteral("xlsx"), tree.win(QStringLiteral("top\\a")));
    EXPECT_TRUE(clicked);
    // Clear and Delete were ignored because the window was busy, while the dropped path went in
    // ahead of the scan's own results.
    EXPECT_EQ(list.texts(),
              (QStringList{QStringLiteral("C:\\before.xlsx"), QStringLiteral("C:\\dropped.xlsx")} +
               paths({"top\\a\\a1.xlsx", "top\\a\\deep\\d.xlsx"})));
}

TEST_F(FolderScanTest, UnreadableSubFoldersAreSkippedForReal)
{
    // Mode 0 makes a and .cfg unreadable, and a\deep becomes unreachable with a.
    tree.chmod(QStringLiteral("top/a"), 0);
    tree.chmod(QStringLiteral("top/.cfg"), 0);
    const QString picked = tree.win(QStringLiteral("top"));
    // Everything the scan needs is built inside the lambda because it may run in a child process;
    // only the joined text comes back.
    const QString result = runUnprivileged([&] {
        PosixFileSystem childFs;
        FakeUi childUi;
        childUi.nextInputs = {QStringLiteral("xlsx")};
        FakeFolderDialog childDialog;
        childDialog.nextResults = {picked};
        MemorySettings childSettings;
        SettingsStore childStore(childSettings);
        FakeWindow childWindow;
        FakeListView childList;
        RecordingReporter childReporter;
        FolderScan childScan(childWindow, childList, childUi, childFs, childDialog, childStore,
                             childReporter);
        childScan.PushButton4_Click();
        // Reporter lines and a marker for any message are appended, so the single string
        // comparison also demands that the skips were silent.
        QStringList out = childList.texts() + childReporter.lines();
        if (!childUi.messages.isEmpty())
            out.append(QStringLiteral("<a message was shown>"));
        return out.join(u'\n');
    });
    // Gives the folders their access back so they can be read and removed after the test.
    tree.chmod(QStringLiteral("top/a"), 0755);
    tree.chmod(QStringLiteral("top/.cfg"), 0755);
    EXPECT_EQ(result, paths({"top\\Book1.xlsx", "top\\h35.xlsx", "top\\REPORT.XLSX", "top\\r\u20ACport.xlsx",
                             "top\\\u65E5\u5831.xlsx", "top\\B\\b.xlsx", "top\\\u20ACuro\\e.xlsx",
                             "top\\\u65E5\u672C\\j.xlsx"})
                          .join(u'\n'));
}

} // namespace
