// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The main window's controls kept in memory only: they hold what the program sets, answer
// what it reads, and keep the controls' promises (an option turned on raises its click, a
// changed text its change) towards the handlers connected to them. Nobody can click them, so
// the program's own settings are their only events. Tests extend them with call logs.

class HeadlessWindow : public WindowControl
{
  public:
    void setCaption(const QString& caption) override { m_caption = caption; }
    QString caption() const override { return m_caption; }
    void setApplicationIcon() override {}
    int mousePointer() const override { return m_pointer; }
    void setMousePointer(int pointer) override { m_pointer = pointer; }
    void setMouseIcon(const QString&) override {}
    void setBackColors(std::uint32_t) override {}
    void loadSkin(const QString&) override {}

  protected:
    QString m_caption;
    int m_pointer = MousePointer::Default;
};

class HeadlessOptionButton : public OptionButtonControl
{
  public:
    bool value() const override { return m_on; }
    // Turning one on turns the others of its frame off, as the frame's buttons do, and raises
    // its click.
    void setValue(bool on) override;
    // Where its click goes; nowhere when empty.
    void onClick(std::function<void()> handler) { m_click = std::move(handler); }

  private:
    friend class HeadlessOptionGroups;
    bool m_on = false;
    QList<HeadlessOptionButton*> m_frame;
    std::function<void()> m_click;
};

class HeadlessTextBox : public TextBoxControl
{
  public:
    QString text() const override { return m_text; }
    // Raises the change when the text differs.
    void setText(const QString& text) override;
    // Where its change goes; nowhere when empty.
    void onChange(std::function<void()> handler) { m_change = std::move(handler); }

  private:
    QString m_text;
    std::function<void()> m_change;
};

class HeadlessFrame : public FrameControl
{
  public:
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }

  private:
    bool m_enabled = true;
};

class HeadlessProgressBar : public ProgressBarControl
{
  public:
    double value() const override { return m_value; }
    void setValue(double percent) override { m_value = percent; }
    QString text() const override { return m_text; }
    void setText(const QString& text) override { m_text = text; }

  private:
    double m_value = 0;
    QString m_text = QStringLiteral("Progress Bar"); // its caption in the window
};

class HeadlessListView : public ListViewControl
{
  public:
    int count() const override { return int(m_items.size()); }
    QString itemText(int index) const override;
    void setItemText(int index, const QString& text) override;
    void add(const QString& text) override;
    void insert(int index, const QString& text) override;
    void remove(int index) override;
    void clear() override;
    ListItemId selectedItem() const override { return m_selected; }
    ListItemId itemAt(int index) const override;
    int indexOf(ListItemId item) const override;
    void select(int index) override { m_selected = itemAt(index); }
    void ensureVisible(int index) override { itemAt(index); }
    int hitTest(int, int) const override { return 0; }
    void setFocus() override {}
    int mousePointer() const override { return m_pointer; }
    void setMousePointer(int pointer) override { m_pointer = pointer; }
    void setMouseIcon(const QString&) override {}
    void setOleDragMode(int) override {}
    void addColumnHeader(const QString&) override {}
    void setColumnWidth(int, int) override {}

    // The texts of all entries, in order; replacing them selects none.
    QStringList texts() const;
    void setTexts(const QStringList& texts);

  private:
    struct Item
    {
        ListItemId id;
        QString text;
    };
    const Item& at(int index) const;

    std::vector<Item> m_items;
    ListItemId m_nextId = 1;
    ListItemId m_selected = kNoItem;
    int m_pointer = MousePointer::Default;
};

// The option buttons in their three frames, the folder box and its frame: the controls whose
// events the window's logic handles. The options that are on when the window is loaded: all
// sheets to one PDF, named after the workbook, saved to the folder of the box.
class HeadlessOptionGroups
{
  public:
    HeadlessOptionGroups();
    HeadlessOptionGroups(const HeadlessOptionGroups&) = delete;
    HeadlessOptionGroups& operator=(const HeadlessOptionGroups&) = delete;

    // Routes the options' clicks and the box's changes to the window's handlers.
    void connect(Form1Events& events);

    HeadlessOptionButton option[10]; // 1..9
    HeadlessTextBox text1;
    HeadlessFrame frame2;
};

// Every control of the window. Window, List and ProgressBar are the headless ones, or tests'
// versions of them that log what they are asked.
template <class Window, class List, class ProgressBar> class BasicHeadlessForm1 : public HeadlessOptionGroups
{
  public:
    // The controls, with progressBar in place of the window's own progress bar when given.
    Form1Controls controls(ProgressBarControl* progressBar = nullptr)
    {
        return Form1Controls{window,    listView1,
                             option[1], option[2],
                             option[3], option[4],
                             option[5], option[6],
                             option[7], option[8],
                             option[9], text1,
                             frame2,    progressBar ? *progressBar : progressBar1};
    }

    Window window;
    List listView1;
    ProgressBar progressBar1;
};

using HeadlessForm1 = BasicHeadlessForm1<HeadlessWindow, HeadlessListView, HeadlessProgressBar>;
