// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/MainWindow.h"

#include "platform/HostPath.h"
#include "platform/RunTimeError.h"
#include "platform/qt/FileListView.h"
#include "platform/qt/PictureButton.h"
#include "platform/qt/Pictures.h"
#include "platform/qt/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>

namespace {

QFont windowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

QFont buttonFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

// A colour value as the toolkit gives it: 0x00BBGGRR, or a system colour index with the high bit.
QColor colorOf(std::uint32_t value)
{
    // The high bit marks a system colour and the low byte picks it: 0x8000000F has index 15 and
    // gives the button face; an index not listed falls back to the window colour.
    if (value & 0x80000000u) {
        const QPalette palette = QApplication::palette();
        switch (value & 0xFFu) {
        case 5:
            return palette.color(QPalette::Base); // window background
        case 8:
            return palette.color(QPalette::Text); // window text
        case 15:
            return palette.color(QPalette::Button); // button face
        case 18:
            return palette.color(QPalette::ButtonText); // button text
        default:
            return palette.color(QPalette::Window);
        }
    }
    // Red sits in the low byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // The design's size in twips, converted to pixels, and fixed so the controls, placed at
    // absolute positions, keep their places.
    setFixedSize(Twips::toPixels(8040), Twips::toPixels(9960));
    setFont(windowFont());
    setBackground(this, Qt::white);
    setMouseTracking(true);

    m_listView1 = new FileListView(m_events, this);
    m_listView1->setObjectName(QStringLiteral("ListView1"));
    m_listView1->setAccessibleName(QStringLiteral("Excel File(s)"));
    m_listView1->setGeometry(Twips::toPixels(120, 120, 6840, 2535));
    m_listView1->setListToolTip(kListToolTip);
    // A change of the list's own pointer re-applies every pointer, since the window's pointer may
    // take over from it.
    connect(m_listView1, &FileListView::pointerChanged, this, &MainWindow::applyPointers);

    // The numbers are the control-array indexes handed to pushButtonClick; makeButton gives 3 and
    // 5 an arrow picture.
    makeButton(3, QStringLiteral("Move Up"), this, Twips::toPixels(7080, 120, 840, 1200));
    makeButton(5, QStringLiteral("Move Down"), this, Twips::toPixels(7080, 1440, 840, 1200));
    makeButton(1, QStringLiteral("Add Excel File(s)"), this, Twips::toPixels(120, 2750, 3840, 405));
    makeButton(4, QStringLiteral("Add All Excel Files In Folder"), this,
               Twips::toPixels(4080, 2750, 3840, 405));
    makeButton(6, QStringLiteral("Clear List"), this, Twips::toPixels(120, 3260, 3840, 405));
    makeButton(8, QStringLiteral("Load Sample/Example Files"), this, Twips::toPixels(4080, 3260, 3840, 405));

    Frame* frame3 = new Frame(QStringLiteral("Export Options"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    frame3->setGeometry(Twips::toPixels(120, 3735, 7800, 1750));
    m_frames[3] = frame3;
    makeOption(1, QStringLiteral("Export all sheets to one PDF file"), frame3,
               Twips::toPixels(240, 300, 5175, 255));
    makeOption(2, QStringLiteral("Export each sheet to a seperate PDF file"), frame3,
               Twips::toPixels(240, 650, 5175, 255));
    makeOption(3, QStringLiteral("Export active sheet (Sheet that you see first when you open the file)"),
               frame3, Twips::toPixels(240, 1000, 6075, 255));
    makeOption(4, QStringLiteral("Export block of cells (You can select a range after you click 'Start')"),
               frame3, Twips::toPixels(240, 1350, 6015, 255));

    Frame* frame5 = new Frame(QStringLiteral("Save Option"), this);
    frame5->setObjectName(QStringLiteral("Frame5"));
    frame5->setGeometry(Twips::toPixels(120, 5535, 7800, 1815));
    m_frames[5] = frame5;
    makeOption(8, QStringLiteral("Save results to this folder:"), frame5,
               Twips::toPixels(240, 300, 3615, 255));
    // Frame2 is a captionless box inside Frame5 around the folder text box and its "..." button;
    // its geometry and theirs are relative to their parent frame.
    Frame* frame2 = new Frame(QString(), frame5);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setGeometry(Twips::toPixels(480, 510, 6840, 825));
    m_frames[2] = frame2;
    m_text1 = new TextBox(m_events, frame2);
    m_text1->setAccessibleName(QStringLiteral("Save results to this folder:"));
    m_text1->setGeometry(Twips::toPixels(225, 300, 5670, 345));
    makeButton(7, QStringLiteral("..."), frame2, Twips::toPixels(6000, 300, 600, 345));
    makeOption(9, QStringLiteral("Save results in folder of original file"), frame5,
               Twips::toPixels(240, 1410, 3615, 255));

    Frame* frame1 = new Frame(QStringLiteral("File Naming Options"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(Twips::toPixels(120, 7425, 7800, 1395));
    m_frames[1] = frame1;
    makeOption(5, QStringLiteral("Name file using Excel filename"), frame1,
               Twips::toPixels(240, 300, 3495, 255));
    makeOption(6, QStringLiteral("Name file using Excel sheet name"), frame1,
               Twips::toPixels(240, 650, 3255, 255));
    makeOption(7, QStringLiteral("Name file using Excel filename <dash> sheet name"), frame1,
               Twips::toPixels(240, 1000, 5655, 255));

    makeButton(2, QStringLiteral("Start Exporting To PDF"), this, Twips::toPixels(120, 8930, 7800, 405));

    m_progressBar1 = new CaptionProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setAccessibleName(QStringLiteral("Progress Bar"));
    m_progressBar1->setText(QStringLiteral("Progress Bar"));
    m_progressBar1->setGeometry(Twips::toPixels(120, 9450, 7800, 405));

    // Frames get the white background here; option buttons get theirs in makeOption.
    for (Frame* frame : {frame1, frame2, frame3, frame5})
        setBackground(frame, Qt::white);
    // On at design: the first option of each group.
    for (int number : {1, 5, 8})
        m_options[number]->setChecked(true);

    // The pointer-move events the window reports, by control.
    const std::pair<QWidget*, HoverTarget> hoverTargets[] = {
        {m_pushButtons[1], HoverTarget::PushButton1},
        {m_pushButtons[2], HoverTarget::PushButton2},
        {m_pushButtons[3], HoverTarget::PushButton3},
        {m_pushButtons[4], HoverTarget::PushButton4},
        {m_pushButtons[5], HoverTarget::PushButton5},
        {m_pushButtons[6], HoverTarget::PushButton6},
        {m_pushButtons[7], HoverTarget::PushButton7},
        {m_pushButtons[8], HoverTarget::PushButton8},
        {frame1, HoverTarget::Frame1},
        {frame2, HoverTarget::Frame2},
        {frame3, HoverTarget::Frame3},
        {frame5, HoverTarget::Frame5},
        {m_options[2], HoverTarget::Option2},
        {m_options[3], HoverTarget::Option3},
        {m_options[4], HoverTarget::Option4},
    };
    // Tracking lets moves arrive without a button held, and the window's filter turns each move
    // over a listed widget into mouseMoveOver with that widget's target.
    for (const auto& [widget, target] : hoverTargets) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
        m_hoverTargets.insert(widget, target);
    }
    // A control reports only its own pointer moves, never those over its children or over
    // controls without a handler.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_NoMousePropagation);

    // Both need every control built, so they come after all the makeButton and makeOption calls.
    applyTabOrder();
    applyPointers();
    // From here on, an error a handler lets through shows in a message box and the window goes on.
    m_events.setErrorHandler([this](const RunTimeError& error) { showUnhandledError(error); });
}

void MainWindow::showUnhandledError(const RunTimeError& error)
{
    // For an error numbered 5 the text reads "Run-time error '5':", then a blank line, then the
    // error's description.
    QMessageBox box(QMessageBox::Critical, windowTitle(),
                    QStringLiteral("Run-time error '%1':\n\n%2").arg(error.number()).arg(error.description()),
                    QMessageBox::Ok, this);
    // exec is modal: the call returns only once the box is closed.
    box.exec();
}

MainWindow::~MainWindow() = default;

QPushButton* MainWindow::makeButton(int number, const QString& caption, QWidget* parent, QRect geometry)
{
    QPushButton* button = nullptr;
    // Buttons 3 and 5 are the Move Up and Move Down buttons; arrow(true) gives the picture for 3.
    if (number == 3 || number == 5)
        button = new PictureButton(caption, Pictures::arrow(number == 3), parent);
    else
        button = new PushButton(caption, parent);
    // The object name carries the control-array number, such as PushButton7 for the "..." button.
    button->setObjectName(QStringLiteral("PushButton%1").arg(number));
    button->setAccessibleName(caption);
    button->setFont(buttonFont());
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    // The click goes through raise, so an error of its handler is shown instead of unwinding
    // through the toolkit; number is copied into both lambdas.
    connect(button, &QPushButton::clicked, this,
            [this, number] { m_events.raise([number](Form1Events& e) { e.pushButtonClick(number); }); });
    // The button is kept under its number, where the hover table, the tab order and controls()
    // look it up.
    m_pushButtons[number] = button;
    return button;
}

OptionButton* MainWindow::makeOption(int number, const QString& caption, QWidget* parent, QRect geometry)
{
    auto* option = new OptionButton(number, caption, m_events, parent);
    option->setGeometry(geometry);
    setBackground(option, Qt::white);
    m_options[number] = option;
    return option;
}

void MainWindow::applyTabOrder()
{
    // The keyboard order of the design; frames and the progress bar take no focus.
    QWidget* const order[] = {
        m_listView1,      m_options[4],     m_options[2],     m_options[3],     m_options[1],
        m_pushButtons[3], m_pushButtons[5], m_pushButtons[1], m_pushButtons[4], m_pushButtons[2],
        m_options[6],     m_options[5],     m_pushButtons[6], m_pushButtons[8], m_options[7],
        m_options[8],     m_options[9],     m_text1,          m_pushButtons[7],
    };
    // Each neighbouring pair is chained, so Tab from the list goes to option 4, then option 2, and
    // so on: 19 controls make 18 links.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // The progress bar is kept out of the Tab chain; frames take no focus and are left out of the
    // order.
    m_progressBar1->setFocusPolicy(Qt::NoFocus);
}

Form1Controls MainWindow::controls()
{
    // Valid only once the constructor has built every control; the frame passed is Frame2, which
    // holds the folder text box and its button.
    return Form1Controls{*this,         *m_listView1,  *m_options[1], *m_options[2],  *m_options[3],
                         *m_options[4], *m_options[5], *m_options[6], *m_options[7],  *m_options[8],
                         *m_options[9], *m_text1,      *m_frames[2],  *m_progressBar1};
}

void MainWindow::showCentered()
{
    // With no screen known, the window is shown where it already is.
    if (QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        QRect frame = frameGeometry();
        // The window's frame rectangle is centred on the screen's available area, which leaves out
        // panels and docks.
        frame.moveCenter(available.center());
        move(frame.topLeft());
    }
    show();
    // Focus goes to the list only after show, once the window is visible.
    m_listView1->setFocus();
}

void MainWindow::setApplicationIcon()
{
    const QIcon icon = Pictures::applicationIcon();
    setWindowIcon(icon);
    // The icon is also set application-wide, so windows without their own icon, such as message
    // boxes, show it.
    QApplication::setWindowIcon(icon);
}

void MainWindow::setMousePointer(int pointer)
{
    m_pointer.setPointer(pointer);
    applyPointers();
}

void MainWindow::setMouseIcon(const QString& cursorFile)
{
    m_pointer.setIcon(cursorFile);
    applyPointers();
}

void MainWindow::applyPointers()
{
    // The window's, the list viewport's and the text box's pointers are set together, since the
    // window's pointer may take over from the others.
    Pointers::apply(*this, m_pointer, *m_listView1->viewport(), m_listView1->pointerSetting(), *m_text1);
}

void MainWindow::setBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    // Buttons, option buttons among them, fill with their own role.
    palette.setColor(widget->backgroundRole(), color);
    widget->setPalette(palette);
    // Without auto-fill a child widget does not paint its palette's background, and the colour
    // would not show.
    widget->setAutoFillBackground(true);
}

void MainWindow::setBackColors(std::uint32_t value)
{
    const QColor color = colorOf(value);
    setBackground(this, color);
    // Frames and option buttons are found at call time and take the same colour; push buttons, the
    // list and the text box keep theirs.
    for (Frame* frame : findChildren<Frame*>())
        setBackground(frame, color);
    for (OptionButton* option : findChildren<OptionButton*>())
        setBackground(option, color);
}

void MainWindow::loadSkin(const QString& skinFile)
{
    // A path with no host form, such as one on a drive other than C:, or a file that cannot be
    // opened both raise the file-not-found error.
    const std::optional<QString> host = HostPath::toHost(skinFile);
    // With no host path the file gets an empty name, and because !host is tested first, open is
    // never tried.
    QFile file(host.value_or(QString()));
    if (!host || !file.open(QIODevice::ReadOnly))
        throw RunTimeError::fileNotFound();
    // The new sheet replaces any earlier one, and once it is non-empty the frames paint themselves
    // by it.
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        // Only widgets in the hover table raise an event; moves over any other watched object pass
        // through untouched.
        const auto it = m_hoverTargets.constFind(watched);
        if (it != m_hoverTargets.constEnd()) {
            const HoverTarget target = *it;
            m_events.raise([target](Form1Events& e) { e.mouseMoveOver(target); });
        }
    }
    // The base result is returned, so the watched widget still receives the move.
    return QWidget::eventFilter(watched, event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Only moves over the window's bare area reach this handler, since children do not pass their
    // mouse events on.
    m_events.raise([](Form1Events& e) { e.mouseMoveOver(HoverTarget::Window); });
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // m_unload may be empty; whatever it does, the close is accepted afterwards, so the window
    // always closes.
    if (m_unload)
        m_unload();
    event->accept();
}
