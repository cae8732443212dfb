// SPDX-License-Identifier: GPL-3.0-or-later

// The file list on the real window (offscreen platform), with the real file system: what the
// user does with the mouse, the keyboard and drops reaches the handlers and changes the list.

#include "support/FileTree.h"
#include "support/QtPrinting.h"

#include "app/Form1.h"
#include "filelist/FileDrop.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/FileListView.h"
#include "platform/qt/MainWindow.h"
#include "support/FakeEngine.h"
#include "support/FakeServices.h"
#include "support/ScriptNames.h"

#include <QApplication>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The real window and Form1 over the real file system, with a fake engine and a printer list that
// holds only a PDF writer.
class FileListWindowTest : public ::testing::Test
{
  protected:
    // The services must be filled before Form1 is built from services.services(). The window is
    // then attached, shown, activated and exposed, so that the simulated mouse and key events
    // reach real widgets.
    FileListWindowTest()
    {
        services.fileSystem = &fs;
        services.engine = &engine;
        services.printers = &printers;
        services.ui.appFolder = TestEnvironment::windowsPath(QStringLiteral(ORVELLE_APP_DIR));
        form = std::make_unique<Form1>(window.controls(), services.services());
        window.attach(form.get());
        window.showCentered();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The destructor body runs before the members are destroyed, so the window stops pointing at
    // the form before form, declared after window, is freed.
    ~FileListWindowTest() override { window.attach(nullptr); }

    FileListView& list() { return window.listView1(); }
    // Items are numbered from 1, so this walks indices 1 to count.
    QStringList texts()
    {
        QStringList out;
        for (int i = 1; i <= list().count(); ++i)
            out.append(list().itemText(i));
        return out;
    }
    // Converts a 1-based item index to its 0-based model row and returns the centre of that row's
    // rectangle.
    QPoint rowCentre(int index) { return list().visualRect(list().model().index(index - 1, 0)).center(); }
    // Finds a button by its accessible name. A missing one records a failure and returns nullptr,
    // which the click that follows would then receive.
    QPushButton* button(const char* caption)
    {
        for (QPushButton* b : window.findChildren<QPushButton*>()) {
            if (b->accessibleName() == QLatin1String(caption))
                return b;
        }
        ADD_FAILURE() << "no button " << caption;
        return nullptr;
    }

    TestEnvironment env;
    FileTree tree{env};
    PosixFileSystem fs;
    FakeEngine engine;
    FakePrinters printers = FakePrinters::listOnly({FakePrinters::pdfWriter()});
    FakeServices services;
    MainWindow window;
    std::unique_ptr<Form1> form;
};

// The folder URL ends in "/" and the names hold "#". The "~$" copy must not appear, and the file
// in sub is listed after the folder's own file.
TEST_F(FileListWindowTest, DroppedFilesAndFoldersAreListedAndTextIsRefused)
{
    tree.file(QStringLiteral("drop/Q1 #1.xlsx"));
    tree.file(QStringLiteral("drop/~$Q1 #1.xlsx"));
    tree.file(QStringLiteral("drop/sub/notes.txt"));
    tree.file(QStringLiteral("single.xls"));

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(tree.host(QStringLiteral("single.xls"))),
                   QUrl::fromLocalFile(tree.host(QStringLiteral("drop")) + u'/')});
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(list().viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(list().viewport(), &drop);
    EXPECT_EQ(texts(), (QStringList{tree.win(QStringLiteral("single.xls")),
                                    tree.win(QStringLiteral("drop\\Q1 #1.xlsx")),
                                    tree.win(QStringLiteral("drop\\sub\\notes.txt"))}));

    // Data carrying only text is refused at drag-enter, and dropping it anyway leaves the three
    // entries.
    QMimeData text;
    text.setText(tree.host(QStringLiteral("single.xls")));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(list().viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDropEvent textDrop(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(list().viewport(), &textDrop);
    EXPECT_EQ(list().count(), 3);
}

// Each script's name is dropped as a file and also found in a subfolder of folders. The dropped
// files must keep their order exactly, while the files from the folder are compared after sorting,
// so their scan order is not checked here.
TEST_F(FileListWindowTest, DroppedNamesInEveryScriptAreListedExactly)
{
    QList<QUrl> urls;
    QStringList expected;
    for (const ScriptName& name : scriptNames()) {
        const QString file = name.text + QStringLiteral(".xlsx");
        const QString inner = QStringLiteral("folders/") + name.text + u'/' + file;
        tree.file(file);
        tree.file(inner);
        urls.append(QUrl::fromLocalFile(tree.host(file)));
        expected.append(tree.win(file));
    }
    urls.append(QUrl::fromLocalFile(tree.host(QStringLiteral("folders"))));
    for (const ScriptName& name : scriptNames())
        expected.append(
            tree.win(QStringLiteral("folders\\") + name.text + u'\\' + name.text + QStringLiteral(".xlsx")));
    // A name that is not UTF-8 names nothing the program can open: it is not added, the user
    // is told so for each, and the rest of the drop goes on.
    env.writeRawFile(rawHostName() + ".xlsx");
    env.mkdirRaw(rawHostName());
    env.writeRawFile(rawHostName() + "/inside.xlsx");
    const QByteArray root = QUrl::fromLocalFile(env.root()).toEncoded();
    // The two raw names are percent-encoded so the URLs carry their exact bytes. Inserting them at
    // positions 1 and 3 puts each unreadable item between readable ones.
    urls.insert(1, QUrl::fromEncoded(root + '/' + rawHostName().toPercentEncoding() + ".xlsx"));
    urls.insert(3, QUrl::fromEncoded(root + '/' + rawHostName().toPercentEncoding()));

    QMimeData files;
    files.setUrls(urls);
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(list().viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(list().viewport(), &drop);
    QStringList listed = texts();
    const QStringList dropped = listed.mid(0, scriptNames().size());
    EXPECT_EQ(dropped, expected.mid(0, scriptNames().size()));
    QStringList fromFolder = listed.mid(scriptNames().size());
    QStringList expectedFromFolder = expected.mid(scriptNames().size());
    fromFolder.sort();
    expectedFromFolder.sort();
    EXPECT_EQ(fromFolder, expectedFromFolder);
    // Each row's displayed data must equal the stored item text, so no name is altered for
    // display.
    for (int i = 1; i <= list().count(); ++i)
        EXPECT_EQ(list().model().index(i - 1, 0).data().toString(), list().itemText(i)); // shown as held
    // The two messages follow drop order, the file first and then the folder. The file inside the
    // unreadable folder is not listed.
    const QString shownRoot = TestEnvironment::windowsPath(env.root()) + u'\\' + rawHostNameText();
    ASSERT_EQ(services.ui.messages.size(), 2);
    EXPECT_EQ(services.ui.messages[0].text,
              FileDrop::kUnreadableName.arg(shownRoot + QStringLiteral(".xlsx")));
    EXPECT_EQ(services.ui.messages[1].text, FileDrop::kUnreadableName.arg(shownRoot));
}

// A "\" in a host name would read as a separator: "a\b.xlsx" must never stand for "b.xlsx" in
// the folder "a", neither dropped by itself nor found in a dropped folder.
TEST_F(FileListWindowTest, DroppedNamesWithABackslashNeverNameAnotherFile)
{
    tree.file(QStringLiteral("twins/a/b.xlsx"));
    env.writeRawFile("twins/a\\b.xlsx");
    const QString twins = env.root() + QStringLiteral("/twins");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(twins + QStringLiteral("/a\\b.xlsx")), QUrl::fromLocalFile(twins)});
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(list().viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(list().viewport(), &drop);
    EXPECT_EQ(texts(), QStringList{tree.win(QStringLiteral("twins\\a\\b.xlsx"))});
    ASSERT_EQ(services.ui.messages.size(), 1);
    EXPECT_EQ(services.ui.messages[0].text,
              FileDrop::kBackslashName.arg(tree.win(QStringLiteral("twins\\a?b.xlsx"))));
}

// Pressing on row 1 switches to the custom drag pointer. Moving through rows 2 and 3 and releasing
// there carries A to the end; the selection follows it to index 3 and the pointer returns to
// Arrow.
TEST_F(FileListWindowTest, DraggingAnEntryDownShowsTheDragPointerAndReorders)
{
    for (const char* t : {"C:\\A.xls", "C:\\B.xls", "C:\\C.xls"})
        list().add(QString::fromLatin1(t));
    QApplication::processEvents();

    QTest::mousePress(list().viewport(), Qt::LeftButton, {}, rowCentre(1));
    // The bundled drag pointer is an icon file the list can show.
    EXPECT_EQ(list().mousePointer(), MousePointer::Custom);
    EXPECT_EQ(list().viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseMove(list().viewport(), rowCentre(2));
    QTest::mouseMove(list().viewport(), rowCentre(3));
    QTest::mouseRelease(list().viewport(), Qt::LeftButton, {}, rowCentre(3));
    QApplication::processEvents();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("C:\\B.xls"), QStringLiteral("C:\\C.xls"),
                                    QStringLiteral("C:\\A.xls")}));
    EXPECT_EQ(list().indexOf(list().selectedItem()), 3);
    EXPECT_EQ(list().mousePointer(), MousePointer::Arrow);
}

// select(2) picks B by its 1-based index. Move Up gives B,A,C and gives focus back to the list;
// two Move Downs carry B to the end, and Delete removes the selected B.
TEST_F(FileListWindowTest, ButtonsAndKeysEditTheList)
{
    for (const char* t : {"C:\\A.xls", "C:\\B.xls", "C:\\C.xls"})
        list().add(QString::fromLatin1(t));
    list().select(2);
    QTest::mouseClick(button("Move Up"), Qt::LeftButton);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("C:\\B.xls"), QStringLiteral("C:\\A.xls"),
                                    QStringLiteral("C:\\C.xls")}));
    EXPECT_TRUE(list().hasFocus());
    QTest::mouseClick(button("Move Down"), Qt::LeftButton);
    QTest::mouseClick(button("Move Down"), Qt::LeftButton);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("C:\\A.xls"), QStringLiteral("C:\\C.xls"),
                                    QStringLiteral("C:\\B.xls")}));

    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_Delete);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("C:\\A.xls"), QStringLiteral("C:\\C.xls")}));

    // While the window is busy nothing is edited.
    window.setMousePointer(MousePointer::Hourglass);
    QTest::mouseClick(button("Clear List"), Qt::LeftButton);
    EXPECT_EQ(list().count(), 2);
    window.setMousePointer(MousePointer::Default);
    QTest::mouseClick(button("Clear List"), Qt::LeftButton);
    EXPECT_EQ(list().count(), 0);
}

TEST_F(FileListWindowTest, TheAddButtonsFillTheList)
{
    tree.file(QStringLiteral("scan/a.xls"));
    tree.file(QStringLiteral("scan/deeper/b.XLS"));
    tree.file(QStringLiteral("scan/deeper/c.xlsx"));
    services.openFileDialog.nextResults = {QStringLiteral("C:\\Data") + QChar(u'\0') +
                                           QStringLiteral("one.xlsx") + QChar(u'\0') +
                                           QStringLiteral("two.xlsx")};
    QTest::mouseClick(button("Add Excel File(s)"), Qt::LeftButton);
    services.ui.nextInputs = {QStringLiteral("xls")};
    services.folderDialog.nextResults = {tree.win(QStringLiteral("scan"))};
    QTest::mouseClick(button("Add All Excel Files In Folder"), Qt::LeftButton);
    EXPECT_EQ(
        texts(),
        (QStringList{
            QStringLiteral("C:\\Data\\one.xlsx"), QStringLiteral("C:\\Data\\two.xlsx"),
            tree.win(QStringLiteral("scan\\a.xls")), tree.win(QStringLiteral("scan\\deeper\\b.XLS")),
            tree.win(QStringLiteral("scan\\deeper\\c.xlsx"))})); // "xls" finds .xlsx too, by its short name
    EXPECT_EQ(window.mousePointer(), MousePointer::Default);     // the hourglass is gone again
}

// processEvents lets the enter and leave events arrive before the pointer is read.
TEST_F(FileListWindowTest, TheHandShowsOverButtons)
{
    window.setMouseIcon(services.ui.appFolder + QStringLiteral("\\HAND-M.CUR"));
    QTest::mouseMove(button("Clear List"));
    QApplication::processEvents();
    EXPECT_EQ(window.mousePointer(), MousePointer::Custom);
    QTest::mouseMove(list().viewport(), QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(window.mousePointer(), MousePointer::Default);
}

// The first Form_Load must write Snapshot. No is queued as the answer to a question box, and the
// sample button then lists the three bundled files.
TEST_F(FileListWindowTest, FirstStartRecordsTheBundledSamplesAndTheButtonLoadsThem)
{
    form->Form_Load();
    ASSERT_FALSE(services.memorySettings.values.value(QStringLiteral("Snapshot")).isEmpty());
    services.ui.nextAnswers = {MsgBoxResult::No};
    QTest::mouseClick(button("Load Sample/Example Files"), Qt::LeftButton);
    const QString samples = services.ui.appFolder + QStringLiteral("\\Samples\\");
    EXPECT_EQ(texts(), (QStringList{samples + QStringLiteral("Household Budget.xlsx"),
                                    samples + QStringLiteral("Quarterly Sales.xlsx"),
                                    samples + QStringLiteral("Wide Inventory.xlsx")}));
    // A later start keeps the record.
    const QString recorded = services.memorySettings.values.value(QStringLiteral("Snapshot"));
    // Clearing the write log first means any rewrite of Snapshot during the second start would
    // show up.
    services.memorySettings.writes.clear();
    form->Form_Load();
    EXPECT_FALSE(services.memorySettings.writes.join(u'\n').contains(QStringLiteral("Snapshot=")));
    EXPECT_EQ(services.memorySettings.values.value(QStringLiteral("Snapshot")), recorded);
}

} // namespace
