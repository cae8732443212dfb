// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FileTree.h"
#include "support/QtPrinting.h"
#include "support/RecordingReporter.h"

#include "filelist/FileDrop.h"
#include "platform/posix/PosixFileSystem.h"
#include "support/FailingFileSystem.h"
#include "support/FakeControls.h"
#include "support/FakeUi.h"

#include <gtest/gtest.h>

namespace {

// The files are created on the real disk through FileTree. The tests expect the two files given
// "0x22" to be left out of folder scans, while h35.xlsx, given "0x23", is listed.
class FileDropTest : public ::testing::Test
{
  protected:
    FileDropTest()
    {
        tree.file(QStringLiteral("d/~$Book1.xlsx"));
        tree.setDosAttrib(QStringLiteral("d/~$Book1.xlsx"), "0x22");
        tree.file(QStringLiteral("d/Book1.xlsx"));
        tree.file(QStringLiteral("d/notes.txt"));
        tree.file(QStringLiteral("d/h34.xlsx"));
        tree.setDosAttrib(QStringLiteral("d/h34.xlsx"), "0x22");
        tree.file(QStringLiteral("d/h35.xlsx"));
        tree.setDosAttrib(QStringLiteral("d/h35.xlsx"), "0x23");
        tree.file(QStringLiteral("d/sub/x.xlsx"));
        tree.file(QStringLiteral("d/sub/deeper/y.doc"));
        tree.file(QStringLiteral("e/e.xls"));
        tree.file(QStringLiteral("loose/report.xlsx"));
        tree.file(QStringLiteral("loose/readme.txt"));
        tree.file(QStringLiteral("loose/Budget.lnk"));
    }

    // Turns relative names into the Windows-style paths that a drop delivers, through tree.win.
    QStringList paths(std::initializer_list<const char*> relatives) const
    {
        QStringList out;
        for (const char* r : relatives)
            out.append(tree.win(QString::fromUtf8(r)));
        return out;
    }

    // Runs a whole drag. The drag-over must leave the effect at 1, unlike the None that data
    // without files gets, before the drop is delivered.
    void drop(const QStringList& files)
    {
        DropData data;
        data.hasFiles = true;
        data.files = files;
        int effect = 1;
        fileDrop.ListView1_OLEDragOver(data, effect);
        EXPECT_EQ(effect, 1);
        fileDrop.ListView1_OLEDragDrop(data);
    }

    TestEnvironment env;
    FileTree tree{env};
    PosixFileSystem posix;
    FailingFileSystem fs{posix};
    FakeUi ui;
    FakeListView list;
    RecordingReporter reporter;
    FileDrop fileDrop{list, fs, ui, reporter};
};

TEST_F(FileDropTest, FilesAreAddedAsDelivered)
{
    drop(paths({"loose\\report.xlsx", "loose\\readme.txt", "loose\\Budget.lnk"}));
    EXPECT_EQ(list.texts(), paths({"loose\\report.xlsx", "loose\\readme.txt", "loose\\Budget.lnk"}));
    drop(paths({"loose\\report.xlsx"}));
    EXPECT_EQ(list.count(), 4); // no duplicate check
}

// A folder lists its own files first, then those of each deeper level.
TEST_F(FileDropTest, AFolderAddsEveryFileOfItsTree)
{
    drop(paths({"d"}));
    EXPECT_EQ(list.texts(), paths({"d\\Book1.xlsx", "d\\h35.xlsx", "d\\notes.txt", "d\\sub\\x.xlsx",
                                   "d\\sub\\deeper\\y.doc"}));
    EXPECT_TRUE(reporter.lines().isEmpty());
}

// Of the four links, only toE adds a file, listed under the link's path between the sub and
// sub\deeper levels. The links back to an ancestor, to the folder itself and to / add nothing and
// report nothing.
TEST_F(FileDropTest, ADroppedTreeWithLinksBackUpItEnds)
{
    tree.symlink(QStringLiteral("d/sub/up"), QStringLiteral(".."));
    tree.symlink(QStringLiteral("d/sub/deeper/abs"), tree.host(QStringLiteral("d/sub/deeper")));
    tree.symlink(QStringLiteral("d/root"), QStringLiteral("/"));
    tree.symlink(QStringLiteral("d/toE"), tree.host(QStringLiteral("e")));
    drop(paths({"d"}));
    EXPECT_EQ(list.texts(), paths({"d\\Book1.xlsx", "d\\h35.xlsx", "d\\notes.txt", "d\\sub\\x.xlsx",
                                   "d\\toE\\e.xls", "d\\sub\\deeper\\y.doc"}));
    EXPECT_TRUE(reporter.lines().isEmpty());
}

// Each dropped object is expanded in place, so the order of the list follows the order of the
// drop.
TEST_F(FileDropTest, SeveralObjectsKeepTheirOrder)
{
    drop(paths({"e", "loose\\readme.txt", "d\\sub"}));
    EXPECT_EQ(list.texts(),
              paths({"e\\e.xls", "loose\\readme.txt", "d\\sub\\x.xlsx", "d\\sub\\deeper\\y.doc"}));
}

TEST_F(FileDropTest, DataWithoutFilesCannotBeDropped)
{
    DropData text;
    text.hasFiles = false;
    text.files = paths({"loose\\readme.txt"}); // whatever it carries, it is not a file list
    int effect = 1;
    fileDrop.ListView1_OLEDragOver(text, effect);
    EXPECT_EQ(effect, DropEffect::None);
    fileDrop.ListView1_OLEDragDrop(text);
    EXPECT_EQ(list.count(), 0);
}

// gone.xlsx and nowhere\x.xlsx do not exist, and listing e is made to fail; all three are skipped
// while the rest keep their order.
TEST_F(FileDropTest, PathsThatCannotBeExaminedAreSkipped)
{
    fs.failOn(FailingFileSystem::Op::ListDirectory, tree.win(QStringLiteral("e\\*.*")), 70);
    drop(paths({"gone.xlsx", "loose\\readme.txt", "e", "nowhere\\x.xlsx", "d\\sub"}));
    EXPECT_EQ(list.texts(), paths({"loose\\readme.txt", "d\\sub\\x.xlsx", "d\\sub\\deeper\\y.doc"}));
}

// A name that is not text names nothing; should a file whose name holds a real "?" stand
// where its "?"s point, that file is still not added in its place.
TEST_F(FileDropTest, NamesThatAreNoTextAreRefusedClearlyAndTheDropGoesOn)
{
    // The file really exists under this name, yet the drop marks the path as unreadable, so it
    // must be refused.
    tree.file(QStringLiteral("loose/Bericht ?.xlsx"));
    const QString unreadable = tree.win(QStringLiteral("loose\\Bericht ?.xlsx"));
    DropData data;
    data.hasFiles = true;
    // The refused name sits between two readable items, so the test shows that the items after it
    // are still handled.
    data.files = {paths({"loose\\readme.txt"})[0], unreadable, paths({"e"})[0]};
    data.unreadableNames = {unreadable};
    fileDrop.ListView1_OLEDragDrop(data);
    EXPECT_EQ(list.texts(), paths({"loose\\readme.txt", "e\\e.xls"}));
    // The refusal goes to the user as a single plain Ok message, not to the reporter.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, FileDrop::kUnreadableName.arg(unreadable));
    EXPECT_EQ(ui.messages[0].buttons, MsgBoxButtons::Ok);
    EXPECT_EQ(ui.messages[0].icon, MsgBoxIcon::None);
    EXPECT_TRUE(reporter.lines().isEmpty());
}

// With mode 0 on d\sub, the unprivileged run must skip that subtree quietly. The joined result
// then equals the list entries alone, which shows the reporter stayed empty.
TEST_F(FileDropTest, UnreadableFoldersOfADroppedTreeAreSkippedForReal)
{
    tree.chmod(QStringLiteral("d/sub"), 0);
    const QStringList dropped = paths({"d", "e"});
    // The body builds its own file system, list and reporter, and returns only text, so that
    // nothing outside the lambda is touched during the run.
    const QString result = runUnprivileged([&] {
        PosixFileSystem childFs;
        FakeUi childUi;
        FakeListView childList;
        RecordingReporter childReporter;
        FileDrop childDrop(childList, childFs, childUi, childReporter);
        DropData data;
        data.hasFiles = true;
        data.files = dropped;
        childDrop.ListView1_OLEDragDrop(data);
        return (childList.texts() + childReporter.lines()).join(u'\n');
    });
    tree.chmod(QStringLiteral("d/sub"), 0755);
    EXPECT_EQ(result, paths({"d\\Book1.xlsx", "d\\h35.xlsx", "d\\notes.txt", "e\\e.xls"}).join(u'\n'));
}

} // namespace
