// SPDX-License-Identifier: GPL-3.0-or-later

#include "GuiSupport.h"
#include "app/Form1.h"
#include "platform/ini/IniSettings.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/FileListView.h"
#include "settings/SettingsStore.h"
#include "support/FakeEngine.h"
#include "support/FakeServices.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every control of the window, each with the container it sits in.
QList<QWidget*> controlsOf(MainWindow& window)
{
    // Three single controls, eight buttons, nine options and frames 1, 2, 3 and 5, 24 widgets in
    // all; there is no frame 4.
    QList<QWidget*> controls = {&window.listView1(), &window.text1(), &window.progressBar1()};
    for (int i = 1; i <= 8; ++i)
        controls.append(&window.pushButton(i));
    for (int i = 1; i <= 9; ++i)
        controls.append(&window.option(i));
    for (int i : {1, 2, 3, 5})
        controls.append(&window.frame(i));
    return controls;
}

// The part of a control that shows: for an option button its circle and the ink of its
// caption, which stand in the middle of its box; for the others the whole box.
QRect shownPart(QWidget* w)
{
    // Anything that is not an OptionButton shows its whole box, given in its parent's coordinates.
    auto* option = qobject_cast<OptionButton*>(w);
    if (!option)
        return w->geometry();
    QStyleOptionButton look;
    look.initFrom(option);
    look.text = option->text();
    const QStyle* style = option->style();
    // Both rectangles are in the option's own coordinates; the result is moved by the option's
    // position into its container's, to match geometry() for the other controls.
    const QRect circle = style->subElementRect(QStyle::SE_RadioButtonIndicator, &look, option);
    const QRect textArea = style->subElementRect(QStyle::SE_RadioButtonContents, &look, option);
    const QFontMetrics metrics = option->fontMetrics();
    // The caption is centred vertically in the text area and drawn on this baseline: for a text
    // area at top 0 and 20 high, with a font 14 high and an ascent of 11, the baseline is 0 + 3 +
    // 11 = 14.
    const int baseline = textArea.top() + (textArea.height() - metrics.height()) / 2 + metrics.ascent();
    // tightBoundingRect is relative to the text origin, so moving it to the text area's left and
    // the baseline gives where the ink lies.
    const QRect ink = metrics.tightBoundingRect(option->text()).translated(textArea.left(), baseline);
    return circle.united(ink).translated(option->pos());
}

QString nameOf(const QWidget* w)
{
    // Falls back to objectName for controls with no accessible name, such as Frame2 in the
    // reading-order test.
    return w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName();
}

// What a user would notice of the layout: a control cut off by the window or by its frame, a
// control over another or over its frame's caption, and a caption too long for its control.
TEST(MainWindowLayout, EveryControlIsWhollyVisibleAndNoneCoversAnother)
{
    MainWindow window;
    showAndWait(window);
    const QList<QWidget*> controls = controlsOf(window);
    for (QWidget* w : controls) {
        SCOPED_TRACE(nameOf(w).toStdString());
        QWidget* container = w->parentWidget();
        // Each control sits on the window or inside another listed control, so every check against
        // its container stays within this list.
        ASSERT_TRUE(container == &window || controls.contains(container));
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->geometry().isEmpty());
        EXPECT_TRUE(container->rect().contains(w->geometry()))
            << "outside " << nameOf(container).toStdString();
        if (auto* frame = qobject_cast<Frame*>(container); frame && !frame->title().isEmpty()) {
            const QFontMetrics metrics(frame->font());
            // The caption area starts 6 pixels in at the top of the frame, reaches 6 past the
            // title's advance and is one font height tall.
            const QRect caption(6, 0, metrics.horizontalAdvance(frame->title()) + 6, metrics.height());
            EXPECT_FALSE(shownPart(w).intersects(caption)) << "over its frame's caption";
        }
        // Two controls may touch (the folder box's frame begins on the last row of Option8's
        // circle), never cover one another.
        for (QWidget* other : controls) {
            // Only controls in the same container are compared, since geometries of different
            // parents are in different coordinates.
            if (other != w && other->parentWidget() == container) {
                const QRect common = shownPart(w) & shownPart(other);
                // An overlap at most one pixel thick in either direction counts as touching.
                EXPECT_TRUE(common.isEmpty() || std::min(common.width(), common.height()) <= 1)
                    << "over " << nameOf(other).toStdString();
            }
        }
    }
    // Captions in one line that are cut off lose their last words.
    for (int i = 1; i <= 9; ++i) {
        OptionButton& option = window.option(i);
        SCOPED_TRACE(option.text().toStdString());
        QStyleOptionButton look;
        look.initFrom(&option);
        look.text = option.text();
        const QRect textArea = option.style()->subElementRect(QStyle::SE_RadioButtonContents, &look, &option);
        // The inked part of the caption; a glyph's blank advance beyond it is not seen.
        EXPECT_LE(option.fontMetrics().tightBoundingRect(option.text()).right(), textArea.width());
        EXPECT_LE(option.fontMetrics().height(), option.height());
    }
    // Buttons 3 and 5, the arrow buttons of ArrowPicturesAreBlue, are not checked here.
    for (int i : {1, 2, 4, 6, 7, 8}) {
        QPushButton& button = window.pushButton(i);
        SCOPED_TRACE(button.text().toStdString());
        EXPECT_LT(button.fontMetrics().horizontalAdvance(button.text()), button.width());
        EXPECT_LT(button.fontMetrics().height(), button.height());
    }
}

// The order in which a user reads the controls, top to bottom and left to right, in the window
// and in each frame.
TEST(MainWindowLayout, ControlsReadInTheirOrder)
{
    MainWindow window;
    struct Container
    {
        QWidget* widget;
        QStringList order;
    };
    // The expected reading order of each container, in names as nameOf gives them.
    const Container containers[] = {
        {&window,
         {u"Excel File(s)"_s, u"Move Up"_s, u"Move Down"_s, u"Add Excel File(s)"_s,
          u"Add All Excel Files In Folder"_s, u"Clear List"_s, u"Load Sample/Example Files"_s,
          u"Export Options"_s, u"Save Option"_s, u"File Naming Options"_s, u"Start Exporting To PDF"_s,
          u"Progress Bar"_s}},
        {&window.frame(3),
         {u"Export all sheets to one PDF file"_s, u"Export each sheet to a seperate PDF file"_s,
          u"Export active sheet (Sheet that you see first when you open the file)"_s,
          u"Export block of cells (You can select a range after you click 'Start')"_s}},
        {&window.frame(5),
         {u"Save results to this folder:"_s, u"Frame2"_s, u"Save results in folder of original file"_s}},
        {&window.frame(2), {u"Save results to this folder:"_s, u"..."_s}},
        {&window.frame(1),
         {u"Name file using Excel filename"_s, u"Name file using Excel sheet name"_s,
          u"Name file using Excel filename <dash> sheet name"_s}},
    };
    const QList<QWidget*> controls = controlsOf(window);
    for (const Container& c : containers) {
        SCOPED_TRACE(nameOf(c.widget).toStdString());
        QList<QWidget*> inside;
        for (QWidget* w : controls) {
            if (w->parentWidget() == c.widget)
                inside.append(w);
        }
        // Sorts by top, then left, so controls on one row read left to right.
        std::sort(inside.begin(), inside.end(), [](const QWidget* a, const QWidget* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        QStringList order;
        for (const QWidget* w : inside)
            order.append(nameOf(w));
        // Joined strings are compared, so a failure prints both orders in full.
        EXPECT_EQ(order.join(u" | "_s).toStdString(), c.order.join(u" | "_s).toStdString());
    }
    // The folder box and its button belong to the option that governs them.
    EXPECT_EQ(window.frame(2).parentWidget(), &window.frame(5));
    EXPECT_EQ(window.text1().parentWidget(), &window.frame(2));
    EXPECT_EQ(window.pushButton(7).parentWidget(), &window.frame(2));
}

TEST(MainWindowLayout, OptionsAreGroupedByFrame)
{
    MainWindow window;
    // Index 0 is unused so options are looked up by their one-based number: 1 to 4 in frame 3, 5
    // to 7 in frame 1, 8 and 9 in frame 5.
    const int frameOf[10] = {0, 3, 3, 3, 3, 1, 1, 1, 5, 5};
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(window.option(i).parentWidget(), &window.frame(frameOf[i])) << "Option" << i;
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(window.option(i).isChecked(), i == 1 || i == 5 || i == 8) << "Option" << i;
}

TEST(MainWindowLayout, FontsResolveToTheMetricCompatibleFace)
{
    MainWindow window;
    // QFontInfo reports the face actually resolved, not the one requested.
    const QFontInfo windowFont(window.option(1).font());
    EXPECT_EQ(windowFont.family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(windowFont.bold());
    EXPECT_DOUBLE_EQ(window.option(1).font().pointSizeF(), 9.0);
    const QFontInfo buttonFont(window.pushButton(1).font());
    EXPECT_EQ(buttonFont.family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(buttonFont.bold());
    EXPECT_DOUBLE_EQ(window.pushButton(1).font().pointSizeF(), 11.25);
    EXPECT_DOUBLE_EQ(window.pushButton(3).font().pointSizeF(), 11.25);
}

TEST(MainWindowLayout, TabOrderFollowsTheDesign)
{
    MainWindow window;
    showAndWait(window);
    const QStringList expected = {
        QStringLiteral("Excel File(s)"),
        QStringLiteral("Export block of cells (You can select a range after you click 'Start')"),
        QStringLiteral("Export each sheet to a seperate PDF file"),
        QStringLiteral("Export active sheet (Sheet that you see first when you open the file)"),
        QStringLiteral("Export all sheets to one PDF file"),
        QStringLiteral("Move Up"),
        QStringLiteral("Move Down"),
        QStringLiteral("Add Excel File(s)"),
        QStringLiteral("Add All Excel Files In Folder"),
        QStringLiteral("Start Exporting To PDF"),
        QStringLiteral("Name file using Excel sheet name"),
        QStringLiteral("Name file using Excel filename"),
        QStringLiteral("Clear List"),
        QStringLiteral("Load Sample/Example Files"),
        QStringLiteral("Name file using Excel filename <dash> sheet name"),
        QStringLiteral("Save results to this folder:"), // Option8
        QStringLiteral("Save results in folder of original file"),
        QStringLiteral("Save results to this folder:"), // Text1
        QStringLiteral("..."),
    };
    QStringList chain;
    // Walks the whole focus chain from the list, keeping only widgets that take focus, and stops
    // on return to the list or after 100 entries.
    QWidget* start = &window.listView1();
    QWidget* w = start;
    do {
        if (w->focusPolicy() != Qt::NoFocus)
            chain.append(w->accessibleName());
        w = w->nextInFocusChain();
    } while (w != start && chain.size() < 100);
    EXPECT_EQ(chain, expected);
    EXPECT_EQ(window.progressBar1().focusPolicy(), Qt::NoFocus);
    // The list has focus once the window is shown.
    EXPECT_EQ(QApplication::focusWidget(), &window.listView1());
}

TEST(MainWindowLayout, ListAndProgressBarAtDesign)
{
    MainWindow window;
    FileListView& list = window.listView1();
    EXPECT_EQ(list.toolTip(),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to "
                             "right and out of window to reveal full names."));
    EXPECT_EQ(list.count(), 0);
    CaptionProgressBar& bar = window.progressBar1();
    EXPECT_EQ(bar.text(), QStringLiteral("Progress Bar"));
    EXPECT_TRUE(bar.isTextVisible());
    QStyleOptionProgressBar option;
    option.initFrom(&bar);
    EXPECT_EQ(static_cast<QProgressBar&>(bar).text(), QStringLiteral("Progress Bar"));
    // The bar holds a fractional value; the underlying QProgressBar value is scaled by 100, so
    // 42.5 reads back there as 4250.
    bar.setValue(42.5);
    EXPECT_DOUBLE_EQ(bar.value(), 42.5);
    EXPECT_EQ(static_cast<QProgressBar&>(bar).value(), 4250);
    // Texts with a percent sign are shown as given, not as a format.
    bar.setText(QStringLiteral("Processing: 100%p.xlsx"));
    EXPECT_EQ(static_cast<QProgressBar&>(bar).text(), QStringLiteral("Processing: 100%p.xlsx"));
}

TEST(MainWindowLayout, ArrowPicturesAreBlue)
{
    MainWindow window;
    showAndWait(window);
    const QImage up = window.pushButton(3).grab().toImage();
    const QImage down = window.pushButton(5).grab().toImage();
    // Where the wide rows of the picture's blue part lie, as a share of its height: 0 at its
    // top row, 1 at its bottom row. Only the head is wider than the shaft, so this is where
    // the head is. (The caption sits below the picture: the button's own middle says nothing.)
    struct Shape
    {
        int bluePixels = 0;
        double headAt = 0;
    };
    // Counts, for each row of the grab, the pixels that are clearly blue: blue above 150 and red
    // below 120.
    auto shapeOf = [](const QImage& image) {
        QList<int> widths;
        for (int y = 0; y < image.height(); ++y) {
            int n = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += (c.blue() > 150 && c.red() < 120) ? 1 : 0;
            }
            widths.append(n);
        }
        Shape shape;
        int first = -1;
        int last = -1;
        int widest = 0;
        // first and last become the top and bottom rows with any blue; widest is the largest count
        // in a single row.
        for (int y = 0; y < widths.size(); ++y) {
            if (widths[y] == 0)
                continue;
            first = first < 0 ? y : first;
            last = y;
            shape.bluePixels += widths[y];
            widest = std::max(widest, widths[y]);
        }
        double sum = 0;
        int rows = 0;
        for (int y = first; y <= last && first >= 0; ++y) {
            // Rows wider than three fifths of the widest count as head rows, and their mean row,
            // scaled between first and last, gives headAt: with blue from row 10 to 30 and head
            // rows 10 to 14, headAt is (12 - 10) / 20 = 0.1.
            if (widths[y] * 5 > widest * 3) {
                sum += y;
                ++rows;
            }
        }
        // With no blue, or blue in one row only, headAt stays 0.
        if (rows > 0 && last > first)
            shape.headAt = (sum / rows - first) / (last - first);
        return shape;
    };
    // Swapped or unrotated arrows fail.
    const Shape upArrow = shapeOf(up);
    const Shape downArrow = shapeOf(down);
    EXPECT_GT(upArrow.bluePixels, 200);
    EXPECT_GT(downArrow.bluePixels, 200);
    // An up arrow has its head in the upper part and a down arrow in the lower; the margins on
    // either side of 0.5 allow for a head of some height.
    EXPECT_LT(upArrow.headAt, 0.45);
    EXPECT_GT(downArrow.headAt, 0.55);
}

// The real window and logic on real settings in a private folder.
class RealWindow : public ::testing::Test
{
  protected:
    // Fills services with the fakes and the real settings and file system before the window
    // exists, then builds Form1 on the window's controls; attaching before Form_Load lets handlers
    // raised during loading reach the form.
    void start()
    {
        services.settings = &ini;
        services.fileSystem = &fileSystem;
        services.engine = &engine;
        services.printers = &printers;
        window = std::make_unique<MainWindow>();
        form = std::make_unique<Form1>(window->controls(), services.services());
        window->attach(form.get());
        form->Form_Load();
        showAndWait(*window);
    }
    std::optional<QString> stored(const QString& key)
    {
        // Reads what Form1 wrote, through the same IniSettings and from the application's own
        // section.
        return ini.read(SettingsStore::kApplication, SettingsStore::kSection, key);
    }

    TestEnvironment env;
    IniSettings ini;
    PosixFileSystem fileSystem;
    FakeEngine engine;
    // The installed PDF printer, so that the start-up checks pass.
    FakePrinters printers = FakePrinters::listOnly({FakePrinters::pdfWriter()});
    FakeServices services;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Form1> form;
};

TEST_F(RealWindow, StartUpFillsTheWindow)
{
    start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvelle"));
    EXPECT_FALSE(window->windowIcon().isNull());
    // The one column shows its caption and ends inside the list, its edge there to be dragged.
    const int column = window->listView1().header()->sectionSize(0);
    // The column is wider than its caption and narrower than the viewport, so its right edge lies
    // inside the list.
    EXPECT_GT(column, window->listView1().fontMetrics().horizontalAdvance(u"Excel File(s)"_s));
    EXPECT_LT(column, window->listView1().viewport()->width());
    EXPECT_EQ(window->listView1().model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Excel File(s)"));
    auto* box = qobject_cast<QLineEdit*>(&window->text1());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("C:\\home\\ann\\Desktop\\"));
    EXPECT_EQ(stored(QStringLiteral("Location")), QStringLiteral("C:\\home\\ann\\Desktop\\"));
    EXPECT_TRUE(box->isEnabled());
    // No message was shown through the services during start-up.
    EXPECT_TRUE(services.ui.messages.isEmpty());
}

TEST_F(RealWindow, FilesBesideTheProgramSkinTheWindowAndGiveTheHand)
{
    // Copies the hand cursor into a folder that serves as the program's folder and writes a skin
    // beside it; starting loads both.
    const QString folder = env.mkdir(QStringLiteral("app"));
    QFile::copy(QStringLiteral(ORVELLE_APP_DIR) + QStringLiteral("/HAND-M.CUR"),
                folder + QStringLiteral("/HAND-M.CUR"));
    env.writeFile(QStringLiteral("app/x/o.cjs"), "QPushButton { font-style: italic; }");
    services.ui.appFolder = TestEnvironment::windowsPath(folder);
    start();
    EXPECT_TRUE(services.ui.messages.isEmpty());
    EXPECT_EQ(window->styleSheet(), QStringLiteral("QPushButton { font-style: italic; }"));
    const QColor face = QApplication::palette().color(QPalette::Button);
    // With a skin found, the back colour becomes the palette's button colour instead of white.
    EXPECT_EQ(window->palette().color(QPalette::Window), face);
    EXPECT_EQ(window->option(1).palette().color(QPalette::Window), face);
    window->setMousePointer(MousePointer::Custom);
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window->cursor().hotSpot(), QPoint(5, 0));
}

TEST_F(RealWindow, WithoutFilesBesideItTheWindowStaysPlainAndWhite)
{
    // An empty program folder: no skin and no cursor, so the window stays white and Custom shows
    // no bitmap.
    services.ui.appFolder = TestEnvironment::windowsPath(env.mkdir(QStringLiteral("empty")));
    start();
    EXPECT_TRUE(window->styleSheet().isEmpty());
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    window->setMousePointer(MousePointer::Custom);
    EXPECT_NE(window->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(RealWindow, ClickingAnOptionStoresItsGroup)
{
    start();
    QWidget* option3 = byName(
        *window, QStringLiteral("Export active sheet (Sheet that you see first when you open the file)"));
    ASSERT_NE(option3, nullptr);
    // Clicks on the circle, 8 pixels from the left and half way down.
    QTest::mouseClick(option3, Qt::LeftButton, {}, QPoint(8, option3->height() / 2));
    EXPECT_TRUE(window->option(3).isChecked());
    EXPECT_FALSE(window->option(1).isChecked());
    // The click writes all four keys of the group.
    EXPECT_EQ(stored(QStringLiteral("Option6")), QStringLiteral("False"));
    EXPECT_EQ(stored(QStringLiteral("Option2")), QStringLiteral("False"));
    EXPECT_EQ(stored(QStringLiteral("Option1")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("Option3")), QStringLiteral("False"));
}

TEST_F(RealWindow, Option9DisablesTheOutputFolderAndTheNextStartKeepsItSo)
{
    start();
    QWidget* option9 = byName(*window, QStringLiteral("Save results in folder of original file"));
    ASSERT_NE(option9, nullptr);
    // Turning option 9 on disables the folder box and its button and stores Option9 as True.
    QTest::mouseClick(option9, Qt::LeftButton, {}, QPoint(8, option9->height() / 2));
    QWidget* dots = byName(*window, QStringLiteral("..."));
    ASSERT_NE(dots, nullptr);
    EXPECT_FALSE(dots->isEnabled());
    EXPECT_FALSE(window->text1().isEnabled());
    EXPECT_EQ(stored(QStringLiteral("Option9")), QStringLiteral("True"));

    // The form is released before the window whose controls it was built on; start() then builds
    // both again on the same settings.
    form.reset();
    window.reset();
    start();
    // The stored choice is read back while loading, and the folder controls start disabled.
    EXPECT_TRUE(window->option(9).isChecked());
    EXPECT_FALSE(window->option(8).isChecked());
    EXPECT_FALSE(window->text1().isEnabled());
    EXPECT_FALSE(window->pushButton(7).isEnabled());
}

TEST_F(RealWindow, TypingIntoTheBoxStoresEveryChange)
{
    start();
    // Clearing the box is itself a change and stores an empty location.
    window->text1().clear();
    EXPECT_EQ(stored(QStringLiteral("Location")), QString());
    // Each typed key stores the box's text, so the last one leaves the whole string.
    QTest::keyClicks(&window->text1(), QStringLiteral("C:\\Out"));
    EXPECT_EQ(stored(QStringLiteral("Location")), QStringLiteral("C:\\Out"));
}

TEST_F(RealWindow, FolderButtonFillsTheBox)
{
    start();
    // The fake folder dialog returns this path; the box gets a trailing backslash while
    // LastFolderDot keeps the path as returned.
    services.folderDialog.nextResults = {QStringLiteral("C:\\Reports")};
    QTest::mouseClick(byName(*window, QStringLiteral("...")), Qt::LeftButton);
    EXPECT_EQ(window->text1().text(), QStringLiteral("C:\\Reports\\"));
    EXPECT_EQ(stored(QStringLiteral("LastFolderDot")), QStringLiteral("C:\\Reports"));
}

// Closes every message box that the window itself shows, keeping its text.
class WindowMessageBoxes
{
  public:
    WindowMessageBoxes()
    {
        // Every 10 ms the active modal message box, if any, has its text recorded and is closed
        // with Ok, so boxes the window shows itself never block the test.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(10);
    }
    QStringList texts;

  private:
    QTimer m_timer;
};

// "<procedure> at line <tag>" of every error report shown.
QStringList reportedLines(const FakeServices& services)
{
    // Captures the procedure name after a dot and the number that follows "at line".
    static const QRegularExpression where(QStringLiteral("\\.(\\w+) at line (\\d+)"));
    QStringList out;
    for (const ShownMessage& m : services.ui.messages) {
        const auto match = where.match(m.text);
        // Only messages titled Application Error that match the pattern count.
        if (m.title == QStringLiteral("Application Error") && match.hasMatch())
            out.append(match.captured(1) + u' ' + match.captured(2));
    }
    return out;
}

// An error in a handler that the program's own code triggers (setting an option or the
// folder box) reaches the code that set the value, whose trap reports it with its own line;
// a handler that the user triggers shows its error itself and the window goes on.
TEST_F(RealWindow, HandlerErrorsReachTheCodeThatTriggeredThem)
{
    // A folder where the settings file belongs: every write fails, every read finds nothing.
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/' + SettingsStore::kApplication + u'/' +
                  SettingsStore::kSection + QStringLiteral(".ini"));
    // Created before start, so boxes opened during loading are closed as well.
    WindowMessageBoxes boxes;

    start();
    // 108 records the sample files itself; then Option1, the folder box, Option5 and Option8
    // are set, and their handlers write.
    EXPECT_EQ(reportedLines(services),
              (QStringList{QStringLiteral("Form_Load 108"), QStringLiteral("Form_Load 132"),
                           QStringLiteral("Form_Load 140"), QStringLiteral("Form_Load 142"),
                           QStringLiteral("Form_Load 146")}));

    services.ui.messages.clear();
    services.folderDialog.nextResults = {QStringLiteral("C:\\Reports")};
    // Clicking the folder button writes the box and a setting from the handler's own code, so both
    // failed writes are reported through the services with PushButton7_Click lines and no box
    // appears.
    QTest::mouseClick(byName(*window, QStringLiteral("...")), Qt::LeftButton);
    EXPECT_EQ(window->text1().text(), QStringLiteral("C:\\Reports\\"));
    EXPECT_EQ(reportedLines(services), (QStringList{QStringLiteral("PushButton7_Click 104"),
                                                    QStringLiteral("PushButton7_Click 106")}));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();

    services.ui.messages.clear();
    // A click on option 2 comes from the user: its handler's write fails and the window shows the
    // error in a box of its own, which WindowMessageBoxes records, while the services get nothing.
    QTest::mouseClick(&window->option(2), Qt::LeftButton, {}, QPoint(8, window->option(2).height() / 2));
    EXPECT_TRUE(window->option(2).value());
    EXPECT_TRUE(services.ui.messages.isEmpty());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Run-time error '75':")))
        << boxes.texts.first().toStdString();
}

TEST_F(RealWindow, ListShowsItsEntries)
{
    start();
    FileListView& list = window->listView1();
    const QStringList paths = {QStringLiteral("C:\\Data\\Q1.xlsx"), QStringLiteral("C:\\Data\\Q2.xlsx"),
                               QStringLiteral("C:\\Data\\Q3.xlsx")};
    for (const QString& p : paths)
        list.add(p);
    ASSERT_EQ(list.count(), 3);
    for (int i = 1; i <= 3; ++i) {
        // itemText and hitTest count entries from 1, while model rows count from 0.
        EXPECT_EQ(list.itemText(i), paths[i - 1]);
        const QRect row = list.visualRect(list.model().index(i - 1, 0));
        EXPECT_EQ(list.hitTest(row.center().x(), row.center().y()), i);
    }
    // A point below the last entry hits nothing and answers 0.
    EXPECT_EQ(list.hitTest(5, list.viewport()->height() - 2), 0);
}

} // namespace
