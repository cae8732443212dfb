// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"
#include "platform/qt/CaptionProgressBar.h"
#include "platform/qt/EventTarget.h"
#include "platform/qt/Frame.h"
#include "platform/qt/OptionButton.h"
#include "platform/qt/Pointers.h"
#include "platform/qt/TextBox.h"

#include <QHash>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

class FileListView;

// Form1: the program's one window with all its controls, laid out in twips as designed. Its
// events go to the window's logic once attached.
class MainWindow : public QWidget, public WindowControl
{
    Q_OBJECT
  public:
    // Declared static inline, so every file that includes this header shares one definition of the
    // text.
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
    // Reports the stored MousePointer number from m_pointer, not the cursor the window is showing
    // at the moment.
    int mousePointer() const override { return m_pointer.pointer(); }
    void setMousePointer(int pointer) override;
    void setMouseIcon(const QString& cursorFile) override;
    void setBackColors(std::uint32_t color) override;
    void loadSkin(const QString& skinFile) override;

    // These accessors dereference the stored pointers without checking for null, so each is usable
    // only after the matching control has been stored.
    FileListView& listView1() { return *m_listView1; }
    // The number indexes the array directly with no bounds check: 0 to 8 here, 0 to 9 for option
    // and 0 to 5 for frame.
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
    // Value-initialized to all null, as are the two arrays below; a slot that is never filled
    // stays null, and its accessor would dereference it.
    QPushButton* m_pushButtons[9] = {};
    OptionButton* m_options[10] = {};
    Frame* m_frames[6] = {};
    TextBox* m_text1 = nullptr;
    CaptionProgressBar* m_progressBar1 = nullptr;
    QHash<QObject*, HoverTarget> m_hoverTargets;
    // The window's own MousePointer and MouseIcon properties, kept apart from any control's
    // setting; mousePointer reads its number.
    PointerSetting m_pointer;
    // Empty until setUnloadHandler moves a handler in; a later call replaces the earlier handler.
    std::function<void()> m_unload;
};
