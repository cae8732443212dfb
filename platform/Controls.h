// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The controls of the main window, as the program's handlers use them. The real ones are Qt
// widgets; tests use fakes. Lengths are in twips unless said otherwise. Indexes are 1-based.

namespace MousePointer {
constexpr int Default = 0;
constexpr int Arrow = 1;
constexpr int Hourglass = 11; // the busy state
constexpr int Custom = 99;    // the control's MouseIcon picture
} // namespace MousePointer

// The option buttons by what they choose, beside the window's own names for them (Option1 to
// Option9, the numbers its click events carry).
namespace Option {
constexpr int AllSheets = 1;            // Option1: all sheets into one PDF
constexpr int EachSheet = 2;            // Option2: each sheet into its own PDF
constexpr int ActiveSheet = 3;          // Option3: the active sheet
constexpr int CellBlock = 4;            // Option4: a block of cells picked after the start
constexpr int WorkbookName = 5;         // Option5: PDFs named after the workbook
constexpr int SheetName = 6;            // Option6: named after the sheet
constexpr int WorkbookAndSheetName = 7; // Option7: named "workbook - sheet"
constexpr int ChosenFolder = 8;         // Option8: saved to the folder in the box
constexpr int BesideWorkbook = 9;       // Option9: saved in the workbook's own folder
} // namespace Option

// The colour value of the system colour for button faces (index 15).
constexpr std::uint32_t kButtonFaceColor = 0x8000000Fu;

class WindowControl
{
  public:
    virtual ~WindowControl() = default;
    virtual void setCaption(const QString& caption) = 0;
    virtual QString caption() const = 0;
    virtual void setApplicationIcon() = 0;
    virtual int mousePointer() const = 0;
    virtual void setMousePointer(int pointer) = 0;
    // Loads a cursor file as the window's custom pointer picture; raises when it cannot be loaded.
    virtual void setMouseIcon(const QString& cursorFile) = 0;
    // Sets the background colour of the window and of every option button and frame.
    virtual void setBackColors(std::uint32_t color) = 0;
    // Applies a skin file (a style sheet) to the whole window; raises when it cannot be read.
    virtual void loadSkin(const QString& skinFile) = 0;
};

class OptionButtonControl
{
  public:
    virtual ~OptionButtonControl() = default;
    virtual bool value() const = 0;
    // Turning an option on turns the other options of its frame off and raises its click
    // event (also when it was on already); turning it off raises nothing.
    virtual void setValue(bool on) = 0;
};

class TextBoxControl
{
  public:
    virtual ~TextBoxControl() = default;
    virtual QString text() const = 0;
    // Raises the change event when the text differs from the current one.
    virtual void setText(const QString& text) = 0;
};

class FrameControl
{
  public:
    virtual ~FrameControl() = default;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

class ProgressBarControl
{
  public:
    virtual ~ProgressBarControl() = default;
    virtual double value() const = 0;
    virtual void setValue(double percent) = 0; // 0..100
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

// An entry of the list, for references that must survive moves of other entries.
using ListItemId = std::uint64_t;
constexpr ListItemId kNoItem = 0;

class ListViewControl
{
  public:
    virtual ~ListViewControl() = default;
    virtual int count() const = 0;
    // Raises 35600 for an index outside 1..count.
    virtual QString itemText(int index) const = 0;
    virtual void setItemText(int index, const QString& text) = 0;
    virtual void add(const QString& text) = 0; // appends
    // Inserts so that the new entry stands at index (count + 1 appends).
    virtual void insert(int index, const QString& text) = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;
    // The selected entry, kNoItem when none.
    virtual ListItemId selectedItem() const = 0;
    virtual ListItemId itemAt(int index) const = 0;
    // The entry's current position, 0 when it has been removed.
    virtual int indexOf(ListItemId item) const = 0;
    virtual void select(int index) = 0;
    virtual void ensureVisible(int index) = 0;
    // The entry under a point in the list's own coordinates (pixels), 0 when none.
    virtual int hitTest(int x, int y) const = 0;
    virtual void setFocus() = 0;
    virtual int mousePointer() const = 0;
    virtual void setMousePointer(int pointer) = 0;
    // Loads an icon file as the list's custom pointer picture; raises when it cannot be loaded.
    virtual void setMouseIcon(const QString& iconFile) = 0;
    virtual void setOleDragMode(int mode) = 0;
    virtual void addColumnHeader(const QString& text) = 0;
    virtual void setColumnWidth(int column, int twips) = 0;
};

// Data dragged over or dropped on the list: whether it carries a file list, and the paths
// (Windows path text) in the order the drop delivers them.
struct DropData
{
    bool hasFiles = false;
    QStringList files;
    // Those of files whose host names are not text in the code page (each undecodable byte
    // shown as "?"): they name nothing the program can open.
    QStringList unreadableNames;
    // Those of files whose host names hold a "\" (shown as "?"), which Windows path text reads
    // as a separator: they cannot be named here.
    QStringList backslashNames;
};

namespace DropEffect {
constexpr int None = 0;
}

// Which control the pointer moved over, for the hover pointers.
enum class HoverTarget
{
    PushButton1,
    PushButton2,
    PushButton3,
    PushButton4,
    PushButton5,
    PushButton6,
    PushButton7,
    PushButton8,
    Frame1,
    Frame2,
    Frame3,
    Frame5,
    Option2,
    Option3,
    Option4,
    Window,
    List,
};

// The events of the main window, raised by the real window or by tests.
class Form1Events
{
  public:
    virtual ~Form1Events() = default;
    virtual void optionClick(int option) = 0; // 1..9
    virtual void text1Change() = 0;
    virtual void pushButtonClick(int button) = 0; // 1..8
    virtual void listDblClick() = 0;
    virtual void listKeyDown(int keyCode) = 0;
    virtual void listItemClick() = 0;
    virtual void listMouseDown() = 0;
    virtual void listMouseMove(int x, int y) = 0;
    virtual void listMouseUp() = 0;
    virtual void mouseMoveOver(HoverTarget target) = 0;
    virtual void oleDragOver(const DropData& data, int& effect) = 0;
    virtual void oleDragDrop(const DropData& data) = 0;
};

// Every control of the window, owned by the window.
struct Form1Controls
{
    WindowControl& window;
    ListViewControl& listView1;
    OptionButtonControl& option1;
    OptionButtonControl& option2;
    OptionButtonControl& option3;
    OptionButtonControl& option4;
    OptionButtonControl& option5;
    OptionButtonControl& option6;
    OptionButtonControl& option7;
    OptionButtonControl& option8;
    OptionButtonControl& option9;
    TextBoxControl& text1;
    FrameControl& frame2;
    ProgressBarControl& progressBar1;

    // OptionN by its number, 1 to 9.
    OptionButtonControl& option(int n) const
    {
        OptionButtonControl* const options[] = {&option1, &option2, &option3, &option4, &option5,
                                                &option6, &option7, &option8, &option9};
        return *options[n - 1];
    }
};
