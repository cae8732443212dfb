// SPDX-License-Identifier: GPL-3.0-or-later

#include "GuiSupport.h"
#include "platform/RunTimeError.h"
#include "platform/qt/FileListView.h"
#include "platform/qt/ModalHelper.h"
#include "support/TestEnvironment.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QImageWriter>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace {

// Records every event of the window as one line of text.
class RecordingEvents : public Form1Events
{
  public:
    // Each handler only appends one line of text to log, and the tests compare these lines in
    // order, so the wording of each line is what the expectations in this file match.
    void optionClick(int option) override { log.append(QStringLiteral("option %1").arg(option)); }
    void text1Change() override { log.append(QStringLiteral("text1")); }
    void pushButtonClick(int button) override
    {
        log.append(QStringLiteral("button %1").arg(button));
        // A button whose number equals failingButton throws after its line is logged; the default
        // 0 matches no button, since buttons are numbered from 1.
        if (button == failingButton)
            throw RunTimeError::pathNotFound();
    }
    void listDblClick() override { log.append(QStringLiteral("dblclick")); }
    void listKeyDown(int keyCode) override { log.append(QStringLiteral("key %1").arg(keyCode)); }
    void listItemClick() override { log.append(QStringLiteral("itemclick")); }
    void listMouseDown() override { log.append(QStringLiteral("down")); }
    void listMouseMove(int x, int y) override { log.append(QStringLiteral("move %1 %2").arg(x).arg(y)); }
    void listMouseUp() override { log.append(QStringLiteral("up")); }
    void mouseMoveOver(HoverTarget target) override
    {
        log.append(QStringLiteral("hover %1").arg(int(target)));
    }
    void oleDragOver(const DropData& data, int& effect) override
    {
        log.append(QStringLiteral("dragover %1 %2").arg(data.hasFiles).arg(data.files.join(u'|')));
        // Clearing the effect for data without files is how the list refuses a drag of plain text;
        // the drop test expects the drag-enter event then not to be accepted.
        if (!data.hasFiles)
            effect = DropEffect::None;
    }
    void oleDragDrop(const DropData& data) override
    {
        log.append(QStringLiteral("drop ") + data.files.join(u'|'));
    }

    // Lines gathered since the last take(); only take() empties it.
    QStringList log;
    int failingButton = 0;
};

class WindowEvents : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Events are attached before the window is shown, so anything raised while showing is
        // logged too; tests that care call take() first to drop it.
        window.attach(&events);
        showAndWait(window);
    }
    // Returns the lines logged so far and empties the log, so each expectation sees only what
    // happened since the previous call.
    QStringList take()
    {
        QStringList out = events.log;
        events.log.clear();
        return out;
    }

    MainWindow window;
    RecordingEvents events;
};

TEST_F(WindowEvents, OptionsRaiseTheirClickFromCodeAndFromTheUser)
{
    // Option 1 is on from the start (see OptionsAreGroupedByFrame); turning option 2 on then turns
    // option 1 off, since options 1 to 4 share a frame.
    window.option(1).setValue(true); // on already: still a click
    window.option(2).setValue(true);
    EXPECT_FALSE(window.option(1).value());
    // The click lands 8 pixels from the left, half way down, where the option's circle stands.
    QTest::mouseClick(&window.option(4), Qt::LeftButton, {}, QPoint(8, window.option(4).height() / 2));
    EXPECT_EQ(take(), (QStringList{QStringLiteral("option 1"), QStringLiteral("option 2"),
                                   QStringLiteral("option 4")}));
    EXPECT_TRUE(window.option(4).value());

    // Turning an option off from code raises nothing and may leave its group without one on.
    window.option(4).setValue(false);
    EXPECT_TRUE(take().isEmpty());
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(window.option(i).value());
    // Other groups are not touched.
    EXPECT_TRUE(window.option(5).value());
    // Options 5 and 8 are the ones on from the start in the other two groups.
    EXPECT_TRUE(window.option(8).value());
}

TEST_F(WindowEvents, ArrowKeysMoveThroughAGroupAndClick)
{
    window.option(5).setFocus();
    // Drops anything logged by giving focus, so only the arrow key's effect is compared.
    take();
    // Down moves from option 5 to option 6 in the same frame, turning 6 on and 5 off, and raises
    // the click of the option that is now on, and only that one.
    QTest::keyClick(&window.option(5), Qt::Key_Down);
    EXPECT_TRUE(window.option(6).value());
    EXPECT_FALSE(window.option(5).value());
    EXPECT_EQ(take(), QStringList{QStringLiteral("option 6")});
}

TEST_F(WindowEvents, TabStopsAtTheOptionThatIsOnInEachGroup)
{
    // Gives focus to the list and presses Tab until focus comes back to it, recording each
    // widget's objectName; the cap of 30 stops ends the loop if focus never returns.
    auto tabRound = [&] {
        window.listView1().setFocus();
        QStringList visited;
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        } while (QApplication::focusWidget() != &window.listView1() && visited.size() < 30);
        return visited.join(u' ');
    };
    // Only the option that is on in each group is a tab stop: Option1, Option5 and Option8 here.
    EXPECT_EQ(tabRound(),
              QStringLiteral("Option1 PushButton3 PushButton5 PushButton1 PushButton4 PushButton2 Option5 "
                             "PushButton6 PushButton8 Option8 Text1 PushButton7 ListView1"));
    // After these three calls each group has another option on, and the stops move to Option4,
    // Option7 and Option9, each at its own place in the chain rather than at the place of the
    // option it replaced.
    window.option(4).setValue(true);
    window.option(7).setValue(true);
    window.option(9).setValue(true);
    EXPECT_EQ(tabRound(),
              QStringLiteral("Option4 PushButton3 PushButton5 PushButton1 PushButton4 PushButton2 "
                             "PushButton6 PushButton8 Option7 Option9 Text1 PushButton7 ListView1"));
}

TEST_F(WindowEvents, TextChangesAreRaisedOnlyWhenTheTextChanges)
{
    // Setting the same text twice raises one change and the typed key another, two lines in all.
    window.text1().setText(QStringLiteral("C:\\a"));
    window.text1().setText(QStringLiteral("C:\\a"));
    QTest::keyClick(&window.text1(), Qt::Key_B);
    EXPECT_EQ(take(), (QStringList{QStringLiteral("text1"), QStringLiteral("text1")}));
    EXPECT_EQ(window.text1().text(), QStringLiteral("C:\\ab"));
}

TEST_F(WindowEvents, ButtonsRaiseTheirNumbers)
{
    for (int i = 1; i <= 8; ++i)
        QTest::mouseClick(&window.pushButton(i), Qt::LeftButton);
    QStringList expected;
    for (int i = 1; i <= 8; ++i)
        expected.append(QStringLiteral("button %1").arg(i));
    // Only button lines are compared, since the pointer reaching each button can also log hover
    // lines.
    QStringList clicks;
    for (const QString& line : take()) {
        if (line.startsWith(u"button"))
            clicks.append(line);
    }
    EXPECT_EQ(clicks, expected);
}

// A focused button is pressed by Enter (either key) as by Space; a disabled one is not.
TEST_F(WindowEvents, EnterPressesTheFocusedButton)
{
    // Enter here is the keypad key, so it is sent with the keypad modifier, as a real keypad press
    // would be.
    const struct
    {
        const char* key;
        Qt::Key code;
    } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
    for (int i = 1; i <= 8; ++i) {
        for (const auto& key : keys) {
            SCOPED_TRACE(QStringLiteral("PushButton%1, %2").arg(i).arg(QLatin1String(key.key)).toStdString());
            window.pushButton(i).setFocus();
            // Checks the test's own setup: a key sent to a button that lacks focus would not show
            // whether Enter presses the focused one.
            ASSERT_TRUE(window.pushButton(i).hasFocus());
            take();
            QTest::keyClick(&window.pushButton(i), key.code,
                            key.code == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(take().filter(QStringLiteral("button")),
                      QStringList{QStringLiteral("button %1").arg(i)});
        }
    }
    // A disabled button ignores the key, so no button line is logged.
    window.pushButton(2).setEnabled(false);
    take();
    QTest::keyClick(&window.pushButton(2), Qt::Key_Return);
    EXPECT_TRUE(take().filter(QStringLiteral("button")).isEmpty());
}

TEST_F(WindowEvents, PointerMovesAreReportedOnlyForControlsWithAHandler)
{
    // Moves the pointer, lets pending events run so the move is delivered, and returns what was
    // logged.
    auto moveOver = [&](QWidget* w, QPoint at) {
        QTest::mouseMove(w, at);
        QApplication::processEvents();
        return take();
    };
    EXPECT_EQ(moveOver(&window.pushButton(4), {10, 10}),
              QStringList{QStringLiteral("hover %1").arg(int(HoverTarget::PushButton4))});
    // Option1 has no handler: nothing, not even its frame's.
    EXPECT_EQ(moveOver(&window.option(1), {5, 5}), QStringList());
    // Option3, in the same frame as Option1, does report its own hover.
    EXPECT_EQ(moveOver(&window.option(3), {5, 5}),
              QStringList{QStringLiteral("hover %1").arg(int(HoverTarget::Option3))});
    // The empty part of a frame, right of its options.
    EXPECT_EQ(moveOver(&window.frame(3), {window.frame(3).width() - 10, window.frame(3).height() - 8}),
              QStringList{QStringLiteral("hover %1").arg(int(HoverTarget::Frame3))});
    // A point 3 pixels from the left edge near the bottom of frame 2, away from the folder box and
    // its button.
    EXPECT_EQ(moveOver(&window.frame(2), {3, window.frame(2).height() - 4}),
              QStringList{QStringLiteral("hover %1").arg(int(HoverTarget::Frame2))});
    // The folder box has no handler either, so moving over it logs nothing.
    EXPECT_EQ(moveOver(&window.text1(), {20, 5}), QStringList());
    // The bottom right corner of the window, where no control stands.
    EXPECT_EQ(moveOver(&window, {window.width() - 3, window.height() - 3}),
              QStringList{QStringLiteral("hover %1").arg(int(HoverTarget::Window))});
}

TEST_F(WindowEvents, ListReportsMouseKeysAndClicks)
{
    FileListView& list = window.listView1();
    list.addColumnHeader(QStringLiteral("Excel File(s)"));
    for (const char* t : {"A", "B", "C"})
        list.add(QString::fromLatin1(t));
    // Row 1 of the model is the second entry; the list numbers its items from 1, so item 2 is the
    // one the press selects.
    const QRect second = list.visualRect(list.model().index(1, 0));
    // Selection already happens on the press, before the release.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list.selectedItem(), list.itemAt(2));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(take(),
              (QStringList{QStringLiteral("down"), QStringLiteral("itemclick"), QStringLiteral("up")}));

    // The right button presses and releases but clicks no entry.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, second.center());
    EXPECT_EQ(take(), (QStringList{QStringLiteral("down"), QStringLiteral("up")}));

    // Moving over the list logs its hover first and then the move, with the point in viewport
    // coordinates.
    QTest::mouseMove(list.viewport(), QPoint(30, 5));
    QApplication::processEvents();
    EXPECT_EQ(take(), (QStringList{QStringLiteral("hover %1").arg(int(HoverTarget::List)),
                                   QStringLiteral("move 30 5")}));

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_A);
    // The test expects 46 for Delete and 65 for A; for Delete this is not the value of Qt's
    // Key_Delete.
    EXPECT_EQ(take(), (QStringList{QStringLiteral("key 46"), QStringLiteral("key 65")}));

    // A double-click anywhere on the list, also below the entries.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 3));
    // Only contains is checked, since a double-click also logs the presses and releases around it.
    EXPECT_TRUE(take().contains(QStringLiteral("dblclick")));
}

TEST_F(WindowEvents, ListKeepsIdsAcrossMovesAndAnswersIndexErrors)
{
    FileListView& list = window.listView1();
    for (const char* t : {"A", "B", "C"})
        list.add(QString::fromLatin1(t));
    // An id names an entry apart from its position.
    const ListItemId b = list.itemAt(2);
    // Inserting at position 1 puts Z first and shifts B from 2 to 3, while its id stays the same.
    list.insert(1, QStringLiteral("Z"));
    EXPECT_EQ(list.indexOf(b), 3);
    list.select(3);
    EXPECT_EQ(list.selectedItem(), b);
    // Once B is removed its id is unknown: indexOf answers 0, and the selection, which was B,
    // becomes kNoItem.
    list.remove(3);
    EXPECT_EQ(list.indexOf(b), 0);
    EXPECT_EQ(list.selectedItem(), kNoItem);
    // Three entries remain (Z, A, C), so 1 to 3 are valid and 0 and 4 each raise
    // ListIndexOutOfBounds.
    for (int bad : {0, 4}) {
        try {
            list.itemText(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::ListIndexOutOfBounds);
        }
    }
    list.clear();
    EXPECT_EQ(list.count(), 0);
    // Column 1 exists only once its header was added.
    EXPECT_THROW(list.setColumnWidth(1, 6500), RunTimeError);
    list.addColumnHeader(QStringLiteral("Excel File(s)"));
    // The width is set through index 1 and read through index 0, and the value read back is not
    // the value given.
    list.setColumnWidth(1, 6500);
    EXPECT_EQ(list.columnWidth(0), 433);
}

TEST_F(WindowEvents, DropsCarryWindowsPathsAndTextIsRefused)
{
    TestEnvironment env;
    // The file name has a space and a '#', characters that URLs treat specially, so the conversion
    // to a local path and back is tested with them.
    const QString file = env.writeFile(QStringLiteral("in/Q1 #1.xlsx"));
    const QString folder = env.mkdir(QStringLiteral("in/sub"));
    FileListView& list = window.listView1();

    QMimeData files;
    // The folder's URL ends in a slash; the expected path has none, so the handler gets the folder
    // path without it.
    files.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder + u'/')});
    const QPoint at(20, 20);
    // The events are sent straight to the viewport rather than through a real drag; the drag-enter
    // is what raises the handler's dragover.
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(list.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(list.viewport(), &drop);
    const QString expectedFiles =
        TestEnvironment::windowsPath(file) + u'|' + TestEnvironment::windowsPath(folder);
    // The dragover line shows hasFiles as 1 and both paths in Windows form joined by '|'.
    EXPECT_EQ(take(), (QStringList{QStringLiteral("dragover 1 ") + expectedFiles,
                                   QStringLiteral("drop ") + expectedFiles}));

    QMimeData text;
    text.setText(QStringLiteral("just text"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(list.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    // Plain text carries no files, so the line shows 0 and an empty list, and the handler's None
    // effect leaves the event refused.
    EXPECT_EQ(take(), QStringList{QStringLiteral("dragover 0 ")});
}

TEST_F(WindowEvents, PointersAndPictures)
{
    TestEnvironment env;
    // The hand cursor kept beside the program; its hot spot is expected at (5, 0).
    const QString hand = QStringLiteral(ORVELLE_APP_DIR) + QStringLiteral("/HAND-M.CUR");
    ASSERT_TRUE(QFile::exists(hand));
    window.setMouseIcon(TestEnvironment::windowsPath(hand));
    window.setMousePointer(MousePointer::Custom);
    EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window.cursor().hotSpot(), QPoint(5, 0));

    // A pointer set on the window overrides those of its controls.
    window.setMousePointer(MousePointer::Hourglass);
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    // Over the whole window, the box and the list included.
    EXPECT_EQ(window.text1().cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(window.listView1().viewport()->cursor().shape(), Qt::WaitCursor);

    // The list's own pointer, an icon file, shows once the window has none.
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The test writes this red 32 by 32 icon into its private folder, so the hot spot expected
    // later is its middle, (16, 16).
    const QString icon = env.root() + QStringLiteral("/drag.ico");
    ASSERT_TRUE(QImageWriter(icon, "ico").write(picture));
    window.listView1().setMouseIcon(TestEnvironment::windowsPath(icon));
    window.listView1().setMousePointer(MousePointer::Custom);
    // The list's own pointer stays hidden while the window shows the hourglass.
    EXPECT_EQ(window.listView1().viewport()->cursor().shape(), Qt::WaitCursor);
    window.setMousePointer(MousePointer::Default);
    EXPECT_EQ(window.listView1().viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window.listView1().viewport()->cursor().hotSpot(), QPoint(16, 16));
    // With the window back at Default, the box shows its own I-beam again.
    EXPECT_EQ(window.text1().cursor().shape(), Qt::IBeamCursor);
    window.listView1().setMousePointer(MousePointer::Arrow);
    EXPECT_EQ(window.listView1().viewport()->cursor().shape(), Qt::ArrowCursor);

    // A missing file, a file that is not a cursor and a path on another drive each raise
    // FileNotFound.
    for (const QString& bad :
         {TestEnvironment::windowsPath(env.root() + QStringLiteral("/missing.cur")),
          TestEnvironment::windowsPath(env.writeFile(QStringLiteral("junk.cur"), "not a cursor")),
          QStringLiteral("D:\\elsewhere.cur")}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            window.setMouseIcon(bad);
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::FileNotFound);
        }
    }
}

TEST_F(WindowEvents, SkinAndBackColors)
{
    TestEnvironment env;
    // Before any call, the back colour of the window and its options is white.
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(window.option(2).palette().color(QPalette::Window), QColor(Qt::white));
    // kButtonFaceColor becomes the application palette's button colour, and it reaches the window,
    // the frames and the options alike.
    window.setBackColors(kButtonFaceColor);
    const QColor face = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(window.palette().color(QPalette::Window), face);
    EXPECT_EQ(window.frame(3).palette().color(QPalette::Window), face);
    EXPECT_EQ(window.option(9).palette().color(QPalette::Window), face);

    const QByteArray sheet = "QPushButton { color: rgb(10, 20, 30); }";
    // The skin file is read as a style sheet and applied as written; a missing file raises
    // RunTimeError.
    window.loadSkin(TestEnvironment::windowsPath(env.writeFile(QStringLiteral("x/o.cjs"), sheet)));
    EXPECT_EQ(window.styleSheet(), QString::fromLatin1(sheet));
    EXPECT_THROW(window.loadSkin(TestEnvironment::windowsPath(env.root() + QStringLiteral("/x/none.cjs"))),
                 RunTimeError);
}

TEST_F(WindowEvents, ErrorThatEscapesAHandlerIsShownAndTheWindowGoesOn)
{
    window.setCaption(QStringLiteral("Orvelle"));
    // Button 6's handler throws Path not found after logging its line.
    events.failingButton = 6;
    QString title, text;
    // Records the message box that the window shows for the escaped error and accepts it, so the
    // click returns.
    const DialogVisit visit = whenDialogOpens<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        box.accept();
    });
    QTest::mouseClick(&window.pushButton(6), Qt::LeftButton);
    EXPECT_TRUE(visit.acted());
    EXPECT_EQ(title, QStringLiteral("Orvelle"));
    // The box's title is the window caption, and its text carries the error number and
    // description.
    EXPECT_EQ(text, QStringLiteral("Run-time error '76':\n\nPath not found"));
    take();
    // A later click still reaches its handler, so the failed one left the window working.
    QTest::mouseClick(&window.pushButton(1), Qt::LeftButton);
    EXPECT_EQ(take(), QStringList{QStringLiteral("button 1")});
}

TEST_F(WindowEvents, ClosingRunsTheUnloadHandler)
{
    int unloads = 0;
    // Counts calls so the test can see that closing runs the handler once.
    window.setUnloadHandler([&] { ++unloads; });
    window.close();
    EXPECT_EQ(unloads, 1);
}

} // namespace
