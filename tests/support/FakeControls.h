#pragma once

#include "platform/Controls.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class FakeWindow : public WindowControl
{
  public:
    void setCaption(const QString& c) override { m_caption = c; }
    QString caption() const override { return m_caption; }
    void setApplicationIcon() override { iconSet = true; }
    int mousePointer() const override { return pointer; }
    void setMousePointer(int p) override
    {
        pointer = p;
        pointerHistory.append(p);
        if (onMousePointer)
            onMousePointer(p);
    }
    void setMouseIcon(const QString& file) override { mouseIcon = file; }
    void setBackColors(std::uint32_t color) override { backColor = color; }
    void loadSkin(const QString& file) override { skin = file; }

    QString m_caption;
    bool iconSet = false;
    int pointer = MousePointer::Default;
    QList<int> pointerHistory;
    // Runs at every change of the pointer: a fixed point of a handler where a test can act.
    std::function<void(int)> onMousePointer;
    QString mouseIcon;
    std::uint32_t backColor = 0xFFFFFFu;
    QString skin;
};

class FakeOptionButton : public OptionButtonControl
{
  public:
    bool value() const override { return on; }
    void setValue(bool v) override;

    bool on = false;
    QList<FakeOptionButton*>* group = nullptr; // the other options of the frame
    std::function<void()> onClick;
};

class FakeTextBox : public TextBoxControl
{
  public:
    QString text() const override { return m_text; }
    void setText(const QString& t) override
    {
        if (t == m_text)
            return;
        m_text = t;
        if (onChange)
            onChange();
    }
    QString m_text;
    std::function<void()> onChange;
};

class FakeFrame : public FrameControl
{
  public:
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool e) override { m_enabled = e; }
    bool m_enabled = true;
};

class FakeProgressBar : public ProgressBarControl
{
  public:
    double value() const override { return m_value; }
    void setValue(double v) override
    {
        m_value = v;
        values.append(v);
    }
    QString text() const override { return m_text; }
    void setText(const QString& t) override
    {
        m_text = t;
        texts.append(t);
    }
    double m_value = 0;
    QString m_text = QStringLiteral("Progress Bar");
    QList<double> values;
    QStringList texts;
};

class FakeListView : public ListViewControl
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
    void select(int index) override;
    void ensureVisible(int index) override;
    int hitTest(int x, int y) const override;
    void setFocus() override { ++focusCalls; }
    int mousePointer() const override { return pointer; }
    void setMousePointer(int p) override { pointer = p; }
    void setMouseIcon(const QString& file) override { mouseIcon = file; }
    void setOleDragMode(int mode) override { oleDragMode = mode; }
    void addColumnHeader(const QString& text) override { columnHeaders.append(text); }
    void setColumnWidth(int column, int twips) override { columnWidths.append({column, twips}); }

    QStringList texts() const;
    void setTexts(const QStringList& texts);

    // hitTest answers from rows of rowHeight pixels, the first at y = 0.
    int rowHeight = 16;
    int focusCalls = 0;
    QList<int> ensureVisibleCalls;
    int pointer = MousePointer::Default;
    QString mouseIcon;
    int oleDragMode = 1;
    QStringList columnHeaders;
    QList<QPair<int, int>> columnWidths;

  private:
    struct Item
    {
        ListItemId id;
        QString text;
    };
    std::vector<Item> m_items;
    ListItemId m_selected = kNoItem;
    ListItemId m_nextId = 1;
};

// All controls of the window, with the option groups of its three frames.
class FakeForm1Controls
{
  public:
    FakeForm1Controls();
    FakeForm1Controls(const FakeForm1Controls&) = delete;
    FakeForm1Controls& operator=(const FakeForm1Controls&) = delete;

    // Routes the controls' click and change events to a handler object.
    void connect(Form1Events& events);
    Form1Controls controls();

    FakeWindow window;
    FakeListView listView1;
    FakeOptionButton option[10]; // option[1] .. option[9]
    FakeTextBox text1;
    FakeFrame frame2;
    FakeProgressBar progressBar1;

  private:
    QList<FakeOptionButton*> m_exportGroup, m_namingGroup, m_locationGroup;
};
