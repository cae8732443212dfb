#include "support/FakeControls.h"

#include "platform/RunTimeError.h"

void FakeOptionButton::setValue(bool v)
{
    on = v;
    if (!v)
        return;
    if (group) {
        for (FakeOptionButton* other : *group) {
            if (other != this)
                other->on = false;
        }
    }
    if (onClick)
        onClick();
}

QString FakeListView::itemText(int index) const
{
    if (index < 1 || index > count())
        throw RunTimeError::listIndexOutOfBounds();
    return m_items[size_t(index - 1)].text;
}

void FakeListView::setItemText(int index, const QString& text)
{
    if (index < 1 || index > count())
        throw RunTimeError::listIndexOutOfBounds();
    m_items[size_t(index - 1)].text = text;
}

void FakeListView::add(const QString& text)
{
    m_items.push_back({m_nextId++, text});
}

void FakeListView::insert(int index, const QString& text)
{
    if (index < 1 || index > count() + 1)
        throw RunTimeError::listIndexOutOfBounds();
    m_items.insert(m_items.begin() + (index - 1), Item{m_nextId++, text});
}

void FakeListView::remove(int index)
{
    if (index < 1 || index > count())
        throw RunTimeError::listIndexOutOfBounds();
    if (m_items[size_t(index - 1)].id == m_selected)
        m_selected = kNoItem;
    m_items.erase(m_items.begin() + (index - 1));
}

void FakeListView::clear()
{
    m_items.clear();
    m_selected = kNoItem;
}

ListItemId FakeListView::itemAt(int index) const
{
    if (index < 1 || index > count())
        throw RunTimeError::listIndexOutOfBounds();
    return m_items[size_t(index - 1)].id;
}

int FakeListView::indexOf(ListItemId item) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == item)
            return int(i) + 1;
    }
    return 0;
}

void FakeListView::select(int index)
{
    m_selected = itemAt(index);
}

void FakeListView::ensureVisible(int index)
{
    itemAt(index);
    ensureVisibleCalls.append(index);
}

int FakeListView::hitTest(int, int y) const
{
    if (y < 0 || rowHeight <= 0)
        return 0;
    const int row = y / rowHeight + 1;
    return row <= count() ? row : 0;
}

QStringList FakeListView::texts() const
{
    QStringList out;
    for (const Item& item : m_items)
        out.append(item.text);
    return out;
}

void FakeListView::setTexts(const QStringList& texts)
{
    clear();
    for (const QString& t : texts)
        add(t);
}

FakeForm1Controls::FakeForm1Controls()
{
    m_exportGroup = {&option[1], &option[2], &option[3], &option[4]};
    m_namingGroup = {&option[5], &option[6], &option[7]};
    m_locationGroup = {&option[8], &option[9]};
    for (FakeOptionButton* o : m_exportGroup)
        o->group = &m_exportGroup;
    for (FakeOptionButton* o : m_namingGroup)
        o->group = &m_namingGroup;
    for (FakeOptionButton* o : m_locationGroup)
        o->group = &m_locationGroup;
    // On at design.
    option[1].on = true;
    option[5].on = true;
    option[8].on = true;
}

void FakeForm1Controls::connect(Form1Events& events)
{
    for (int i = 1; i <= 9; ++i)
        option[i].onClick = [&events, i] { events.optionClick(i); };
    text1.onChange = [&events] { events.text1Change(); };
}

Form1Controls FakeForm1Controls::controls()
{
    return Form1Controls{window,    listView1, option[1], option[2], option[3], option[4], option[5],
                         option[6], option[7], option[8], option[9], text1,     frame2,    progressBar1};
}
