#pragma once

#include "platform/Controls.h"

#include <QList>
#include <QString>
#include <vector>

// The main window's controls kept in memory only: they hold what the program sets and answer
// what it reads, and raise no events, since nobody can click them.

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

  private:
    QString m_caption;
    int m_pointer = MousePointer::Default;
};

class HeadlessOptionButton : public OptionButtonControl
{
  public:
    bool value() const override { return m_on; }
    // Turning one on turns the others of its frame off, as the frame's buttons do.
    void setValue(bool on) override;

  private:
    friend class HeadlessForm1;
    bool m_on = false;
    QList<HeadlessOptionButton*> m_frame;
};

class HeadlessTextBox : public TextBoxControl
{
  public:
    QString text() const override { return m_text; }
    void setText(const QString& text) override { m_text = text; }

  private:
    QString m_text;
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
    QString m_text;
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

// Every control of the window, with the option buttons in their frames and the options that
// are on when the window is loaded: all sheets to one PDF, named after the workbook, saved to
// the folder of the box.
class HeadlessForm1
{
  public:
    HeadlessForm1();
    HeadlessForm1(const HeadlessForm1&) = delete;
    HeadlessForm1& operator=(const HeadlessForm1&) = delete;

    // The controls, with progressBar in place of the window's own progress bar when given.
    Form1Controls controls(ProgressBarControl* progressBar = nullptr);

    HeadlessWindow window;
    HeadlessListView listView1;
    HeadlessOptionButton option[10]; // 1..9
    HeadlessTextBox text1;
    HeadlessFrame frame2;
    HeadlessProgressBar progressBar1;
};
