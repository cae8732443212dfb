// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FileTree.h"
#include "support/QtPrinting.h"
#include "support/RecordingReporter.h"

#include "filelist/AddFolder.h"
#include "platform/posix/PosixFileSystem.h"
#include "support/FailingFileSystem.h"
#include "support/FakeUi.h"
#include "support/ScriptNames.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Op = FailingFileSystem::Op;

// The fixture walks a real temporary tree through `PosixFileSystem`, wrapped in
// `FailingFileSystem`. The wrapper passes every call through until `failOn` makes one operation
// fail at one path with a given error number. `tree.win` gives the Windows-style path text the
// code works with, and `tree.host` the host path that links point at.
class AddFolderTest : public ::testing::Test
{
  protected:
    // Windows path texts of folders below the root, each with its trailing backslash.
    QStringList folders(std::initializer_list<const char*> relatives) const
    {
        QStringList out;
        for (const char* relative : relatives) {
            const QString r = QString::fromUtf8(relative);
            // An empty relative path means the picked folder itself. Every entry ends in a
            // backslash, the form `GetSubDirectories2016` keeps in its list.
            out.append((r.isEmpty() ? tree.win(QString()) : tree.win(r)) + u'\\');
        }
        return out;
    }

    QStringList subDirectoriesOf(const QString& relative)
    {
        // `GetSubDirectories2016` works on the list in place. It starts from the entry given and
        // appends the sub-folders it finds; the second argument is true in every call here.
        QStringList list{(relative.isEmpty() ? tree.win(QString()) : tree.win(relative)) + u'\\'};
        addFolder.GetSubDirectories2016(list, true);
        return list;
    }

    TestEnvironment env;
    FileTree tree{env};
    PosixFileSystem posix;
    FailingFileSystem fs{posix};
    FakeUi ui;
    RecordingReporter reporter;
    // `addFolder` uses the failing wrapper `fs`, so a `failOn` call in a test changes what this
    // walk sees.
    AddFolder addFolder{fs, ui, reporter};
};

TEST_F(AddFolderTest, ListsSubFoldersLevelByLevelLeavingOutHiddenSystemAndUnsafeOnes)
{
    tree.dir(QStringLiteral("a/deep/deeper"));
    tree.dir(QStringLiteral("B"));
    tree.dir(QStringLiteral(".cfg"));      // hidden only (18): listed
    tree.dir(QStringLiteral("sys/under")); // hidden system (22): neither searched nor listed
    tree.setDosAttrib(QStringLiteral("sys"), "0x16");
    tree.symlink(QStringLiteral("syslink"), tree.host(QStringLiteral("sys"))); // 1046
    tree.symlink(QStringLiteral("alink"), tree.host(QStringLiteral("a")));     // 1040: followed
    tree.dir(QStringLiteral("\u20ACuro/below"));                               // a character of several bytes
    tree.dir(QStringLiteral("\u65E5\u672C/below"));                            // likewise
    tree.dir(QStringLiteral("tab\tdir"));
    tree.dir(QStringLiteral("what?"));
    env.mkdirRaw(rawHostName()); // shows "?": not followed
    env.mkdirRaw(rawHostName() + "/below");
    tree.file(QStringLiteral("a/file.xls"));

    // Folders are listed level by level: the root, its children in case-insensitive order (`alink`
    // before `B`), then each child's children in their parents' order, and so on. Names with a
    // tab, "?" or an unreadable raw name are left out together with everything below them. So are
    // `sys` and `syslink`, which points at it. `alink` is followed and its subtree listed again
    // under its own name.
    EXPECT_EQ(subDirectoriesOf(QString()),
              folders({"", ".cfg", "a", "alink", "B", "\u20ACuro", "\u65E5\u672C", "a\\deep", "alink\\deep",
                       "\u20ACuro\\below", "\u65E5\u672C\\below", "a\\deep\\deeper", "alink\\deep\\deeper"}));
    EXPECT_TRUE(reporter.lines().isEmpty()) << qPrintable(reporter.lines().join(u'\n'));
    // The caller's own entries are kept whatever their attributes; only their sub-folders go.
    EXPECT_EQ(subDirectoriesOf(QStringLiteral("sys")), folders({"sys"}));
    // A file given as the starting entry stays as it is, backslash included, and nothing is
    // appended for it.
    EXPECT_EQ(subDirectoriesOf(QStringLiteral("a\\file.xls")),
              QStringList{tree.win(QStringLiteral("a\\file.xls")) + u'\\'});
    // The walk hands control to the UI's event processing at least once while it runs.
    EXPECT_TRUE(ui.processEventsCalls > 0);
}

// A link is dropped, with nothing searched below it, when it leads to a folder on its own path.
// That covers itself, an ancestor, the picked folder and the drive root. A link to a sibling is
// listed and searched under its own name too.
TEST_F(AddFolderTest, ALinkBackToAFolderOnItsOwnPathIsNeitherSearchedNorListed)
{
    tree.file(QStringLiteral("a/book.xls"));
    tree.dir(QStringLiteral("b/deep"));
    const struct
    {
        const char* name;
        const char* link; // below the root
        QString target;   // as the link holds it
        std::initializer_list<const char*> expected;
    } cases[] = {
        {"relative link to the parent", "a/up", QStringLiteral(".."), {"", "a", "b", "b\\deep"}},
        {"relative link to itself", "a/dot", QStringLiteral("."), {"", "a", "b", "b\\deep"}},
        {"absolute link to its own folder",
         "a/abs",
         tree.host(QStringLiteral("a")),
         {"", "a", "b", "b\\deep"}},
        {"absolute link to the picked folder",
         "b/deep/home",
         tree.host(QString()),
         {"", "a", "b", "b\\deep"}},
        {"link to the drive root", "a/drive_z", QStringLiteral("/"), {"", "a", "b", "b\\deep"}},
        {"link to a sibling, searched under both names",
         "a/sib",
         QStringLiteral("../b"),
         {"", "a", "b", "a\\sib", "b\\deep", "a\\sib\\deep"}},
        {"link into a sibling that links back",
         "b/deep/back",
         tree.host(QStringLiteral("b")),
         {"", "a", "b", "b\\deep"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.symlink(QString::fromLatin1(c.link), c.target);
        // Each case adds one link, walks, then removes the link, so that no two cases' links are
        // in the tree together.
        EXPECT_EQ(subDirectoriesOf(QString()), folders(c.expected));
        EXPECT_TRUE(reporter.lines().isEmpty()) << qPrintable(reporter.lines().join(u'\n'));
        ASSERT_TRUE(QFile::remove(tree.host(QString::fromLatin1(c.link))));
    }

    // Two siblings linking to each other: each is searched once under the other's name.
    tree.symlink(QStringLiteral("a/tob"), QStringLiteral("../b"));
    tree.symlink(QStringLiteral("b/toa"), QStringLiteral("../a"));
    EXPECT_EQ(subDirectoriesOf(QString()),
              folders({"", "a", "b", "a\\tob", "b\\deep", "b\\toa", "a\\tob\\deep"}));
}

// `GuardCase` is one row: the operation made to fail, the folder it fails at, the error number,
// the folders expected in the list, and the reporter lines expected.
struct GuardCase
{
    const char* name;
    Op op;
    const char* failingFolder; // relative, with trailing backslash added
    int errorNumber;
    std::initializer_list<const char*> expected;
    QStringList reports;
};

class ListingGuardTest : public AddFolderTest
{
  protected:
    // Every test in this suite starts from the same tree: `p` with `p1`, `q` alone, and `r` with
    // `r1`.
    void SetUp() override
    {
        for (const char* path : {"p/p1", "q", "r/r1"})
            tree.dir(QString::fromLatin1(path));
    }
};

TEST_F(ListingGuardTest, DropsFoldersWhoseListingIsRefusedOrGone)
{
    const QString loc = AddFolder::kLocation;
    // The rows below show the cases. Listing errors 70 and 76 drop a folder and everything under
    // it. Error 75 on listing keeps the folder. Error 70 at the picked folder empties the list,
    // picked folder included. A `GetFolder` failure at the root is reported twice, as 75 at tag
    // 112 and 91 at tag 116, and the walk then goes on as usual.
    const GuardCase rows[] = {
        {"denied listing drops the folder",
         Op::SubFolderNames,
         "q",
         70,
         {"", "p", "r", "p\\p1", "r\\r1"},
         {}},
        {"vanished folder is dropped", Op::SubFolderNames, "q", 76, {"", "p", "r", "p\\p1", "r\\r1"}, {}},
        {"another error keeps the folder",
         Op::SubFolderNames,
         "q",
         75,
         {"", "p", "q", "r", "p\\p1", "r\\r1"},
         {}},
        {"a denied parent loses its children", Op::SubFolderNames, "r", 70, {"", "p", "q", "p\\p1"}, {}},
        {"a denied deeper folder", Op::SubFolderNames, "r\\r1", 70, {"", "p", "q", "r", "p\\p1"}, {}},
        {"the picked folder itself", Op::SubFolderNames, "", 70, {}, {}},
        {"a folder object that cannot be had is reported twice, then listed",
         Op::GetFolder,
         "",
         75,
         {"", "p", "q", "r", "p\\p1", "r\\r1"},
         {QStringLiteral("75|") + loc + QStringLiteral("|112"),
          QStringLiteral("91|") + loc + QStringLiteral("|116")}},
        // Under the guard the failure only ends the work on q; on the way back it is reported
        // and, counting as passed, q is listed.
        {"attributes unreadable on the way back",
         Op::GetFolder,
         "q",
         75,
         {"", "p", "q", "r", "p\\p1", "r\\r1"},
         {QStringLiteral("75|") + loc + QStringLiteral("|158")}},
        {"a folder gone under the guard", Op::GetFolder, "q", 76, {"", "p", "r", "p\\p1", "r\\r1"}, {}},
    };
    for (const GuardCase& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh wrapper and reporter, so a failure set for one row cannot reach
        // the next. Only the fake UI is shared.
        PosixFileSystem posixFs;
        FailingFileSystem failing(posixFs);
        const QString relative = QString::fromLatin1(row.failingFolder);
        failing.failOn(row.op, (relative.isEmpty() ? tree.win(QString()) : tree.win(relative)) + u'\\',
                       row.errorNumber);
        RecordingReporter rowReporter;
        AddFolder guarded(failing, ui, rowReporter);
        // Each row's walk starts from the picked folder alone.
        QStringList list = folders({""});
        guarded.GetSubDirectories2016(list, true);
        EXPECT_EQ(list, folders(row.expected));
        EXPECT_EQ(rowReporter.lines(), row.reports);
    }
}

// Folders with mode 0 are made truly unreadable. A privileged process could still read them, so
// the walk runs through `runUnprivileged`.
TEST_F(ListingGuardTest, UnreadableFoldersAreDroppedForReal)
{
    tree.chmod(QStringLiteral("q"), 0);
    tree.chmod(QStringLiteral("r/r1"), 0);
    const QString root = tree.win(QString()) + u'\\';
    const QString result = runUnprivileged([&] {
        PosixFileSystem posixFs;
        FakeUi childUi;
        RecordingReporter childReporter;
        AddFolder plain(posixFs, childUi, childReporter);
        QStringList list{root};
        plain.GetSubDirectories2016(list, true);
        // The list and any report lines are joined into one text, so matching the bare expected
        // list also proves that nothing was reported.
        return (list + childReporter.lines()).join(u'\n');
    });
    tree.chmod(QStringLiteral("q"), 0755);
    tree.chmod(QStringLiteral("r/r1"), 0755);
    // `q` is dropped outright. `r` is kept but its unreadable `r1` is not, and neither failure is
    // reported.
    EXPECT_EQ(result, folders({"", "p", "r", "p\\p1"}).join(u'\n'));
}

// Only bare file names are returned, sorted case-insensitively. Hidden and system files are kept
// here, unlike hidden system folders in the walk. The raw-named file, a folder named like a
// workbook, a dangling link and files in sub-folders are all left out.
TEST_F(AddFolderTest, GetFilesInFolderListsOpenableFilesOfOneFolder)
{
    tree.file(QStringLiteral("d/b.xls"));
    tree.file(QStringLiteral("d/A.XLS"));
    tree.file(QStringLiteral("d/.hidden.xls"));
    tree.file(QStringLiteral("d/sys.xls"));
    tree.setDosAttrib(QStringLiteral("d/sys.xls"), "0x26");
    tree.file(QStringLiteral("d/other.txt"));
    tree.file(QStringLiteral("d/\u65E5.xls"));
    env.writeRawFile("d/" + rawHostName() + ".xls"); // listed as "Bericht ?.xls", which cannot be opened
    tree.dir(QStringLiteral("d/folder.xls"));
    tree.symlink(QStringLiteral("d/dangling.xls"), tree.host(QStringLiteral("gone")));
    tree.file(QStringLiteral("d/sub/inner.xls"));

    const QStringList expected{QStringLiteral(".hidden.xls"), QStringLiteral("A.XLS"),
                               QStringLiteral("b.xls"), QStringLiteral("sys.xls"),
                               QStringLiteral("\u65E5.xls")};
    EXPECT_EQ(addFolder.GetFilesInFolder(tree.win(QStringLiteral("d")), QStringLiteral("*.xls")), expected);
    // A trailing backslash on the folder gives the same result.
    EXPECT_EQ(addFolder.GetFilesInFolder(tree.win(QStringLiteral("d")) + u'\\', QStringLiteral("*.xls")),
              expected);
    EXPECT_EQ(addFolder.GetFilesInFolder(tree.win(QStringLiteral("d")), QStringLiteral("*.txt")),
              QStringList{QStringLiteral("other.txt")});
    // A folder that is not there gives an empty list, not an error.
    EXPECT_EQ(addFolder.GetFilesInFolder(tree.win(QStringLiteral("nothere")), QStringLiteral("*.*")),
              QStringList());
    EXPECT_EQ(addFolder.GetFilesInFolder(tree.win(QStringLiteral("d\\sub")), QStringLiteral("*.doc")),
              QStringList());

    // A failure of the listing itself does propagate as a `RunTimeError`. The listing is asked for
    // the folder followed by `\*.*`.
    fs.failOn(Op::ListDirectory, tree.win(QStringLiteral("d\\*.*")), 70);
    EXPECT_THROW(addFolder.GetFilesInFolder(tree.win(QStringLiteral("d")), QStringLiteral("*.*")),
                 RunTimeError);
}

// `CanOpenFile` is true only for an existing file it can open. A folder, a missing file, an empty
// path and a failing check all give false; none of them throws.
TEST_F(AddFolderTest, CanOpenFileAbsorbsErrors)
{
    tree.file(QStringLiteral("a.xls"));
    tree.dir(QStringLiteral("dir"));
    EXPECT_TRUE(addFolder.CanOpenFile(tree.win(QStringLiteral("a.xls"))));
    EXPECT_FALSE(addFolder.CanOpenFile(tree.win(QStringLiteral("dir"))));
    EXPECT_FALSE(addFolder.CanOpenFile(tree.win(QStringLiteral("b.xls"))));
    EXPECT_FALSE(addFolder.CanOpenFile(QString()));
    fs.failOn(Op::CanOpen, tree.win(QStringLiteral("a.xls")), 75);
    EXPECT_FALSE(addFolder.CanOpenFile(tree.win(QStringLiteral("a.xls"))));
}

// Told of what a walk passes over, a caller can name each; what is left out on purpose (hidden
// system folders, the files GetFilesInFolder's pattern does not match) is not told.
TEST_F(AddFolderTest, TellsEachFileAndFolderItPassesOver)
{
    tree.dir(QStringLiteral("tab\tdir"));
    env.mkdirRaw(rawHostName());
    tree.dir(QStringLiteral("sys"));
    tree.setDosAttrib(QStringLiteral("sys"), "0x16");
    tree.dir(QStringLiteral("gone"));
    tree.file(QStringLiteral("ok.xlsx"));
    env.writeRawFile("a\\b.xlsx");
    tree.symlink(QStringLiteral("dangling.xlsx"), tree.host(QStringLiteral("nowhere")));
    tree.file(QStringLiteral("notes.txt"));
    fs.failOn(Op::SubFolderNames, tree.win(QStringLiteral("gone")) + u'\\', 76);

    QStringList told;
    // The handler gets the path, a reason code and a detail text. The test records each call as
    // "code path detail".
    addFolder.setPassedOverHandler(
        [&](const QString& path, AddFolder::PassedOver why, const QString& detail) {
            told.append(QStringLiteral("%1 %2 %3").arg(int(why)).arg(path, detail));
        });
    subDirectoriesOf(QString());
    EXPECT_EQ(addFolder.GetFilesInFolder(tree.win(QString()), QStringLiteral("*.xlsx")),
              QStringList{QStringLiteral("ok.xlsx")});
    const QString root = tree.win(QString()) + u'\\';
    // The list is sorted before comparing, so only which items are told is checked, not their
    // order.
    told.sort();
    // Code 0 is recorded for folders with unsafe names and 2, with "Path not found", for `gone`,
    // whose listing failed. Code 3 is recorded for files that cannot be opened; the file named
    // with a backslash shows as "a?b.xlsx". The hidden system `sys` and the unmatched `notes.txt`
    // are not told.
    QStringList expected{
        QStringLiteral("0 %1%2 ").arg(root, rawHostNameText()), QStringLiteral("0 %1tab\tdir ").arg(root),
        QStringLiteral("2 %1gone Path not found").arg(root),    QStringLiteral("3 %1a?b.xlsx ").arg(root),
        QStringLiteral("3 %1dangling.xlsx ").arg(root),
    };
    expected.sort();
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(reporter.lines().isEmpty());
}

// Unsafe means a C0 control, DEL, a C1 control (U+0080 to U+009F), a question mark, or a lone
// surrogate that turns into "?". Any other character is safe, from any script, including emoji,
// combining marks and an empty name.
TEST(HasUnsafeCharactersTest, FlagsControlCharactersAndQuestionMarksOnly)
{
    const struct
    {
        QString name;
        bool expected;
    } rows[] = {
        {QString(), false},
        {QStringLiteral("Reports 2021"), false},
        {QStringLiteral("caf\u00E9"), false},
        {QStringLiteral("\u00FF\u00A0"), false},
        {QStringLiteral("~tmp"), false},
        {QStringLiteral("a\tb"), true},
        {QStringLiteral("x\u001F"), true},
        {QStringLiteral("del\u007F"), true},
        {QStringLiteral("c1 \u0080"), true},
        {QStringLiteral("c1 \u009F"), true},
        {QStringLiteral("what?"), true},
        {QStringLiteral("lone ") + QChar(0xD83D), true}, // the code page cannot carry it: "?"
        // Characters of several bytes are carried exactly and are safe, whatever the script.
        {QStringLiteral("\u041E\u0442\u0447\u0451\u0442\u044B"), false},
        {QStringLiteral("\u0391\u03C0\u03BF\u03B4\u03BF\u03C7\u03AD\u03C2"), false},
        {QStringLiteral("\u65E5\u672C"), false},
        {QStringLiteral("\u062A\u0642\u0627\u0631\u064A\u0631"), false},
        {QStringLiteral("\U0001F4CA"), false},
        {QStringLiteral("Cafe\u0301"), false},
        {QStringLiteral("\u20AC \u2013 \u2019 \u0160 \u0178"), false}, // were 128 to 159 in Windows-1252
    };
    // Each row's name is printed when its expectation fails.
    for (const auto& row : rows)
        EXPECT_EQ(AddFolder::HasUnsafeCharacters(row.name), row.expected) << qPrintable(row.name);
}

} // namespace
