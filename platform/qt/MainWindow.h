#pragma once

#include "platform/Controls.h"
#include "platform/qt/EventTarget.h"

#include <QCursor>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class FileListView;

// An option button of one frame; the options of a frame form one group.
class OptionButton : public QRadioButton, public OptionButtonControl
{
    Q_OBJECT
  public:
    OptionButton(int number, const QString& caption, EventTarget& events, QWidget* parent);
    bool value() const override { return isChecked(); }
    void setValue(bool on) override;

  private:
    void updateTabStop();

    const int m_number;
    EventTarget& m_events;
};

// Text1, the output-folder box.
class TextBox : public QLineEdit, public TextBoxControl
{
    Q_OBJECT
  public:
    TextBox(EventTarget& events, QWidget* parent);
    QString text() const override { return QLineEdit::text(); }
    void setText(const QString& text) override;

  private:
    EventTarget& m_events;
    bool m_settingText = false;
};

class Frame : public QGroupBox, public FrameControl
{
    Q_OBJECT
  public:
    Frame(const QString& caption, QWidget* parent);
    bool enabled() const override { return isEnabled(); }
    void setEnabled(bool enabled) override { QGroupBox::setEnabled(enabled); }

  protected:
    // A plain frame on the window's own background, its caption set into the top line, unless
    // a skin decides the look.
    void paintEvent(QPaintEvent* event) override;
};

// A progress bar that shows a free text over the bar, and keeps a fractional value.
class CaptionProgressBar : public QProgressBar, public ProgressBarControl
{
    Q_OBJECT
  public:
    static constexpr int kStepsPerPercent = 100;

    explicit CaptionProgressBar(QWidget* parent);
    double value() const override { return m_value; }
    void setValue(double percent) override;
    QString text() const override { return m_text; }
    void setText(const QString& text) override;

  private:
    double m_value = 0;
    QString m_text;
};

// A push button that Enter presses while it has the focus, as Space does: users of the
// platform the window was designed for press a focused button with either key.
class PushButton : public QPushButton
{
    Q_OBJECT
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A push button with its picture above its caption, the caption wrapped to the button's width.
class PictureButton : public PushButton
{
    Q_OBJECT
  public:
    PictureButton(const QString& caption, const QPixmap& picture, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap m_picture;
};

// Form1: the program's one window with all its controls, laid out in twips as designed
// (15 twips to a logical pixel). Its events go to the window's logic once attached.
class MainWindow : public QWidget, public WindowControl
{
    Q_OBJECT
  public:
    static constexpr int kTwipsPerPixel = 15;
    static int px(int twips) { return qRound(twips / double(kTwipsPerPixel)); }
    static QRect twips(int left, int top, int width, int height);

    static inline const QString kListToolTip =
        QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to right and "
                       "out of window to reveal full names.");

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Form1Controls controls();
    void attach(Form1Events* events) { m_events.attach(events); }
    // Runs when the user closes the window (the window's unload); without one the window closes.
    void setUnloadHandler(std::function<void()> handler) { m_unload = std::move(handler); }
    void showCentered();

    // WindowControl
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    QString caption() const override { return windowTitle(); }
    void setApplicationIcon() override;
    int mousePointer() const override { return m_pointer; }
    void setMousePointer(int pointer) override;
    void setMouseIcon(const QString& cursorFile) override;
    void setBackColors(std::uint32_t color) override;
    void loadSkin(const QString& skinFile) override;

    FileListView& listView1() { return *m_listView1; }
    QPushButton& pushButton(int number) { return *m_pushButtons[number]; }
    OptionButton& option(int number) { return *m_options[number]; }
    TextBox& text1() { return *m_text1; }
    Frame& frame(int number) { return *m_frames[number]; }
    CaptionProgressBar& progressBar1() { return *m_progressBar1; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QPushButton* makeButton(int number, const QString& caption, QWidget* parent, QRect geometry);
    OptionButton* makeOption(int number, const QString& caption, QWidget* parent, QRect geometry);
    void applyTabOrder();
    void applyPointers();
    void showUnhandledError(const RunTimeError& error);
    void setBackground(QWidget* widget, const QColor& color);

    EventTarget m_events;
    FileListView* m_listView1 = nullptr;
    QPushButton* m_pushButtons[9] = {};
    OptionButton* m_options[10] = {};
    Frame* m_frames[6] = {};
    TextBox* m_text1 = nullptr;
    CaptionProgressBar* m_progressBar1 = nullptr;
    QHash<QObject*, HoverTarget> m_hoverTargets;
    int m_pointer = MousePointer::Default;
    std::optional<QCursor> m_icon;
    std::function<void()> m_unload;
};
