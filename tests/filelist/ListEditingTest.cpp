// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/QtPrinting.h"
#include "support/RecordingReporter.h"

#include "filelist/FileList.h"
#include "filelist/ListEditing.h"
#include "platform/HostPath.h"
#include "support/FakeControls.h"
#include "support/FakeUi.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Splits a space-separated list of entry texts; an empty string gives an empty list.
QStringList texts(const char* spaced)
{
    return QString::fromLatin1(spaced).split(u' ', Qt::SkipEmptyParts);
}

// A list whose pointer picture must exist, as the real control's does.
class IconCheckingListView : public FakeListView
{
  public:
    // Throws the control's file-not-found error when the picture path has no host form or the file
    // is missing, so a missing drag.ico reaches ListEditing as a run-time error.
    void setMouseIcon(const QString& file) override
    {
        const std::optional<QString> host = HostPath::toHost(file);
        if (!host || !QFile::exists(*host))
            throw RunTimeError::fileNotFound();
        FakeListView::setMouseIcon(file);
    }
};

class ListEditingTest : public ::testing::Test
{
  protected:
    ListEditingTest()
    {
        // The application folder is the temporary folder, given as a Windows path, so ListEditing
        // looks for drag.ico there.
        ui.appFolder = HostPath::fromHost(appDir.path());
        QFile icon(appDir.path() + QStringLiteral("/drag.ico"));
        // Opening for writing creates an empty drag.ico; IconCheckingListView only checks that it
        // exists.
        icon.open(QIODevice::WriteOnly);
    }

    // 1-based position of the selected entry, or 0 when nothing is selected, as the tables below
    // expect.
    int selectedIndex() const { return list.indexOf(list.selectedItem()); }

    QTemporaryDir appDir;
    FakeWindow window;
    IconCheckingListView list;
    FakeUi ui;
    RecordingReporter reporter;
    ListEditing editing{window, list, ui, reporter};
};

TEST_F(ListEditingTest, MovesCarryTheSelectedEntryOnePlace)
{
    // Up is PushButton3 and Down PushButton5; selected and selectedAfter are 1-based, with 0
    // meaning no selection.
    enum Op
    {
        Up,
        Down
    };
    const struct
    {
        const char* name;
        const char* before;
        int selected; // 0: none
        Op op;
        const char* after;
        int selectedAfter;
        QList<int> scrolledTo;
        int focusCalls;
    } rows[] = {
        {"up from the middle", "A B C", 2, Up, "B A C", 1, {1}, 1},
        {"down from the middle", "A B C", 2, Down, "A C B", 3, {3}, 1},
        {"up from the top only focuses", "A B C", 1, Up, "A B C", 1, {}, 1},
        {"down from the bottom only focuses", "A B C", 3, Down, "A B C", 3, {}, 1},
        {"down to the end appends", "A B", 1, Down, "B A", 2, {2}, 1},
        {"a duplicate text moves the selected one", "A B A", 1, Down, "B A A", 2, {2}, 1},
        {"a duplicate text moves the selected one up", "A B A", 3, Up, "A A B", 2, {2}, 1},
        {"nothing selected moves nothing", "A B C", 0, Up, "A B C", 0, {}, 0},
        {"nothing selected moves nothing down", "A B C", 0, Down, "A B C", 0, {}, 0},
        {"an empty list", "", 0, Up, "", 0, {}, 0},
        {"an empty list down", "", 0, Down, "", 0, {}, 0},
    };
    // Moving works on positions, not texts: with A B A and entry 3 selected, Up gives A A B with
    // the moved entry selected at 2; at an edge the entry stays put, and an empty list or no
    // selection does nothing.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        list.setTexts(texts(row.before));
        // The list and its counters are shared by all rows, so both recorders are reset before
        // each one.
        list.ensureVisibleCalls.clear();
        list.focusCalls = 0;
        if (row.selected)
            list.select(row.selected);
        row.op == Up ? editing.PushButton3_Click() : editing.PushButton5_Click();
        EXPECT_EQ(list.texts(), texts(row.after));
        EXPECT_EQ(selectedIndex(), row.selectedAfter);
        EXPECT_EQ(list.ensureVisibleCalls, row.scrolledTo);
        // Focus returns once whenever an entry was selected, even if it could not move; only a
        // real move scrolls the new position into view.
        EXPECT_EQ(list.focusCalls, row.focusCalls);
    }
    EXPECT_TRUE(reporter.lines().isEmpty()) << qPrintable(reporter.lines().join(u'\n'));
}

TEST_F(ListEditingTest, RepeatedMovesKeepMovingTheSameWorkbook)
{
    list.setTexts(texts("A B C D"));
    list.select(4);
    // Three presses carry D to the top; the last two find it at position 1 and change nothing.
    for (int i = 0; i < 5; ++i)
        editing.PushButton3_Click();
    EXPECT_EQ(list.texts(), texts("D A B C"));
    EXPECT_EQ(selectedIndex(), 1);
}

TEST_F(ListEditingTest, RemovalTakesTheSelectedEntryWhereverThePointerIs)
{
    enum Op
    {
        DblClick,
        DeleteKey,
        OtherKey
    };
    const struct
    {
        const char* name;
        const char* before;
        int selected;
        Op op;
        const char* after;
    } rows[] = {
        {"double-click", "A B C", 2, DblClick, "A C"},
        {"Delete key", "A B C", 3, DeleteKey, "A B"},
        {"another key", "A B C", 2, OtherKey, "A B C"},
        {"double-click on an empty list", "", 0, DblClick, ""},
        {"Delete on an empty list", "", 0, DeleteKey, ""},
        {"double-click with nothing selected", "A B", 0, DblClick, "A B"},
        {"Delete with nothing selected", "A B", 0, DeleteKey, "A B"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        list.setTexts(texts(row.before));
        if (row.selected)
            list.select(row.selected);
        switch (row.op) {
        case DblClick:
            editing.ListView1_DblClick();
            break;
        case DeleteKey:
            // 46 is the key code handled as Delete; 40 below stands for any other key.
            editing.ListView1_KeyDown(46);
            break;
        case OtherKey:
            editing.ListView1_KeyDown(40);
            break;
        }
        // Removal needs a selected entry; with none, or with an empty list, the texts stay as they
        // were.
        EXPECT_EQ(list.texts(), texts(row.after));
    }
}

TEST_F(ListEditingTest, ClearListEmptiesALongListWithoutAQuestion)
{
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many.append(QStringLiteral("C:\\Data\\Book%1.xlsx").arg(i));
    list.setTexts(many);
    // No confirmation or message appears, however many entries there are.
    editing.PushButton6_Click();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ListEditingTest, NothingIsEditedWhileTheWindowIsBusy)
{
    // An hourglass pointer marks the window busy; every editing handler then returns at once,
    // without even focusing the list.
    window.presetPointer(MousePointer::Hourglass);
    list.setTexts(texts("A B C"));
    list.select(2);
    editing.PushButton3_Click();
    editing.PushButton5_Click();
    editing.ListView1_DblClick();
    editing.ListView1_KeyDown(46);
    editing.PushButton6_Click();
    EXPECT_EQ(list.texts(), texts("A B C"));
    EXPECT_EQ(selectedIndex(), 2);
    EXPECT_EQ(list.focusCalls, 0);

    // Moving over buttons, frames or the list keeps the hourglass.
    for (HoverTarget target : {HoverTarget::PushButton1, HoverTarget::Frame1, HoverTarget::Window})
        editing.MouseMoveOver(target);
    editing.ListView1_MouseMove(1, 1);
    EXPECT_EQ(window.mousePointer(), MousePointer::Hourglass);
    // presetPointer leaves no history, so an empty history shows that no handler touched the
    // pointer.
    EXPECT_TRUE(window.pointerHistory.isEmpty());
}

TEST_F(ListEditingTest, HoverShowsTheHandOverButtonsOnly)
{
    const struct
    {
        HoverTarget target;
        // Buttons give the pointer 99; frames, options, the window and the list give 0.
        int pointer;
    } rows[] = {
        {HoverTarget::PushButton1, 99}, {HoverTarget::PushButton2, 99}, {HoverTarget::PushButton3, 99},
        {HoverTarget::PushButton4, 99}, {HoverTarget::PushButton5, 99}, {HoverTarget::PushButton6, 99},
        {HoverTarget::PushButton7, 99}, {HoverTarget::PushButton8, 99}, {HoverTarget::Frame1, 0},
        {HoverTarget::Frame2, 0},       {HoverTarget::Frame3, 0},       {HoverTarget::Frame5, 0},
        {HoverTarget::Option2, 0},      {HoverTarget::Option3, 0},      {HoverTarget::Option4, 0},
        {HoverTarget::Window, 0},       {HoverTarget::List, 0},
    };
    for (const auto& row : rows) {
        // Starting from the opposite value means a handler that did nothing would fail the check.
        window.presetPointer(row.pointer == 99 ? 0 : 99); // start from the other pointer
        editing.MouseMoveOver(row.target);
        EXPECT_EQ(window.mousePointer(), row.pointer) << int(row.target);
    }
    // Moving over the list outside a drag turns a custom pointer back to default.
    window.presetPointer(MousePointer::Custom);
    editing.ListView1_MouseMove(5, 5);
    EXPECT_EQ(window.mousePointer(), MousePointer::Default);
}

// One step of a drag: a button press, an entry click on a row, a move over a row with the
// pointer at a screen row, or the release.
struct DragStep
{
    // Click selects a 1-based row and raises ItemClick; Move puts the pointer inside that row;
    // DeleteSelected presses Delete mid-drag.
    enum Kind
    {
        Down,
        Click,
        Move,
        Up,
        DeleteSelected
    } kind;
    int row = 0;
    // The default screen row lies in the band 305 to 364, where moving never scrolls the list.
    int screenY = 335;
};

TEST_F(ListEditingTest, DraggingSwapsTextsUnderThePointer)
{
    using S = DragStep;
    // The dragged entry swaps texts with each row it is moved over: A B C dragged from 1 over 2 to
    // 3 gives B A C, then B C A, while a jump straight to 3 gives C B A. Same texts, rows past the
    // end, no pressed button, no clicked entry or a deleted drag entry swap nothing.
    const struct
    {
        const char* name;
        const char* before;
        QList<DragStep> steps;
        const char* after;
        int selectedAfter;
        QList<int> scrolledTo;
    } rows[] = {
        {"entry 1 down to row 3 over row 2",
         "A B C",
         {{S::Down}, {S::Click, 1}, {S::Move, 1}, {S::Move, 2}, {S::Move, 3}, {S::Up}},
         "B C A",
         3,
         {}},
        {"a fast move skips row 2",
         "A B C",
         {{S::Down}, {S::Click, 1}, {S::Move, 3}, {S::Up}},
         "C B A",
         3,
         {}},
        {"entry 3 up to the top",
         "A B C",
         {{S::Down}, {S::Click, 3}, {S::Move, 2}, {S::Move, 1}},
         "C A B",
         1,
         {}},
        {"the same text is not swapped", "A A B", {{S::Down}, {S::Click, 1}, {S::Move, 2}}, "A A B", 1, {}},
        {"the same text, then another",
         "A A B",
         {{S::Down}, {S::Click, 1}, {S::Move, 2}, {S::Move, 3}},
         "B A A",
         3,
         {}},
        {"no button down, no swap", "A B C", {{S::Click, 1}, {S::Move, 3}}, "A B C", 1, {}},
        {"after the release, no swap",
         "A B C",
         {{S::Down}, {S::Click, 1}, {S::Up}, {S::Move, 3}},
         "A B C",
         1,
         {}},
        {"no entry clicked, nothing to drag", "A B C", {{S::Down}, {S::Move, 3}}, "A B C", 0, {}},
        {"a move below the last row", "A B C", {{S::Down}, {S::Click, 1}, {S::Move, 9}}, "A B C", 1, {}},
        {"a removed entry drags nothing",
         "A B C",
         {{S::Down}, {S::Click, 2}, {S::DeleteSelected}, {S::Move, 1}},
         "A C",
         0,
         {}},
        {"above row 305 the entry above comes into view",
         "A B C D",
         {{S::Down}, {S::Click, 4}, {S::Move, 3, 304}},
         "A B D C",
         3,
         {2}},
        {"at the top row nothing is above",
         "A B C",
         {{S::Down}, {S::Click, 2}, {S::Move, 1, 10}},
         "B A C",
         1,
         {}},
        {"from row 365 the entry below comes into view",
         "A B C D",
         {{S::Down}, {S::Click, 1}, {S::Move, 2, 365}},
         "B A C D",
         2,
         {3}},
        {"at the last row nothing is below",
         "A B C",
         {{S::Down}, {S::Click, 2}, {S::Move, 3, 900}},
         "A C B",
         3,
         {}},
        {"between 305 and 364 nothing scrolls",
         "A B C D",
         {{S::Down}, {S::Click, 1}, {S::Move, 2, 305}, {S::Move, 3, 364}},
         "B C A D",
         3,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        list.setTexts(texts(row.before));
        list.ensureVisibleCalls.clear();
        // A fresh ListEditing per row, so the pressed button and drag entry of one row cannot leak
        // into the next.
        ListEditing fresh(window, list, ui, reporter);
        for (const DragStep& step : row.steps) {
            switch (step.kind) {
            case S::Down:
                fresh.ListView1_MouseDown();
                break;
            case S::Click:
                list.select(step.row);
                fresh.ListView1_ItemClick();
                break;
            case S::Move:
                // The screen row decides scrolling: below 305 the entry above the new position is
                // made visible, from 365 the entry below, unless there is no such entry; e.g. D
                // moved to 3 at 304 scrolls to 2.
                ui.cursor = QPoint(100, step.screenY);
                // List coordinates land 2 units inside the target row, e.g. row 3 is at y = 2 *
                // rowHeight + 2.
                fresh.ListView1_MouseMove(4, (step.row - 1) * list.rowHeight + 2);
                break;
            case S::Up:
                fresh.ListView1_MouseUp();
                break;
            case S::DeleteSelected:
                fresh.ListView1_KeyDown(46);
                break;
            }
        }
        EXPECT_EQ(list.texts(), texts(row.after));
        EXPECT_EQ(selectedIndex(), row.selectedAfter);
        EXPECT_EQ(list.ensureVisibleCalls, row.scrolledTo);
    }
}

TEST_F(ListEditingTest, TheListShowsTheDragPictureFromClickToRelease)
{
    list.setTexts(texts("A B"));
    list.setMousePointer(MousePointer::Default);
    editing.ListView1_MouseDown();
    // The pressed button is remembered before any entry is clicked.
    EXPECT_TRUE(editing.dragButtonDown());
    list.select(1);
    editing.ListView1_ItemClick();
    // Only ItemClick starts the drag picture; the icon path is the application folder joined with
    // drag.ico in Windows form.
    EXPECT_EQ(list.mousePointer(), MousePointer::Custom);
    EXPECT_EQ(list.mouseIcon, ui.appFolder + QStringLiteral("\\drag.ico"));
    EXPECT_EQ(list.oleDragMode, 0);
    EXPECT_EQ(editing.dragItem(), list.itemAt(1));
    editing.ListView1_MouseUp();
    EXPECT_FALSE(editing.dragButtonDown());
    // Release clears the pressed state and leaves the arrow, not the pointer the list had before.
    EXPECT_EQ(list.mousePointer(), MousePointer::Arrow);
}

TEST_F(ListEditingTest, AMissingDragPictureKeepsThePointerButStillDrags)
{
    // Without drag.ico setMouseIcon throws, so the pointer stays as it was and no icon is set.
    QFile::remove(appDir.path() + QStringLiteral("/drag.ico"));
    list.setTexts(texts("A B"));
    list.setMousePointer(MousePointer::Arrow);
    editing.ListView1_MouseDown();
    list.select(1);
    editing.ListView1_ItemClick();
    EXPECT_EQ(list.mousePointer(), MousePointer::Arrow);
    EXPECT_TRUE(list.mouseIcon.isEmpty());
    // The swap with row 2 still happens, so the picture failure does not cancel the drag.
    editing.ListView1_MouseMove(4, list.rowHeight + 2);
    EXPECT_EQ(list.texts(), texts("B A"));
}

TEST(IsInListTest, ComparesWholeTextsWithCase)
{
    FakeListView list;
    // Matching is exact and case-sensitive on whole texts: a different case, a prefix or a longer
    // text is not found, nor is anything in an empty list.
    EXPECT_FALSE(IsInList(list, QString()));
    EXPECT_FALSE(IsInList(list, QStringLiteral("C:\\a.xls")));
    list.setTexts({QStringLiteral("C:\\a.xls"), QStringLiteral("C:\\b.xls")});
    EXPECT_TRUE(IsInList(list, QStringLiteral("C:\\b.xls")));
    EXPECT_FALSE(IsInList(list, QStringLiteral("C:\\B.xls")));
    EXPECT_FALSE(IsInList(list, QStringLiteral("C:\\b.xl")));
    EXPECT_FALSE(IsInList(list, QStringLiteral("C:\\b.xlsx")));
}

} // namespace
