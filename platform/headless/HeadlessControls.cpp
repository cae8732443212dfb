// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/headless/HeadlessControls.h"

#include "platform/RunTimeError.h"

// The new value is stored first. Turning a button off raises no click and leaves the others alone.
// Turning one on clears the rest of its frame before the click, so the handler sees only this one
// on; the click is raised even if it was already on.
void HeadlessOptionButton::setValue(bool on)
{
    m_on = on;
    if (!on)
        return;
    for (HeadlessOptionButton* other : std::as_const(m_frame)) {
        if (other != this)
            other->m_on = false;
    }
    if (m_click)
        m_click();
}

void HeadlessTextBox::setText(const QString& text)
{
    // Setting the same text again raises no change.
    if (text == m_text)
        return;
    m_text = text;
    if (m_change)
        m_change();
}

const HeadlessListView::Item& HeadlessListView::at(int index) const
{
    // Indices are 1-based, 1..count(); anything else raises error 35600. For example, with 3
    // items, index 0 or 4 throws.
    if (index < 1 || index > count())
        throw RunTimeError::listIndexOutOfBounds();
    return m_items[size_t(index - 1)];
}

QString HeadlessListView::itemText(int index) const
{
    return at(index).text;
}

void HeadlessListView::setItemText(int index, const QString& text)
{
    // Called only for its bounds check.
    at(index);
    m_items[size_t(index - 1)].text = text;
}

void HeadlessListView::add(const QString& text)
{
    // Ids only grow and are never reused, so an id stays with its entry across inserts and
    // removes.
    m_items.push_back({m_nextId++, text});
}

void HeadlessListView::insert(int index, const QString& text)
{
    // count() + 1 is allowed and appends.
    if (index < 1 || index > count() + 1)
        throw RunTimeError::listIndexOutOfBounds();
    m_items.insert(m_items.begin() + (index - 1), Item{m_nextId++, text});
}

void HeadlessListView::remove(int index)
{
    // Removing the selected entry leaves nothing selected.
    if (at(index).id == m_selected)
        m_selected = kNoItem;
    m_items.erase(m_items.begin() + (index - 1));
}

void HeadlessListView::clear()
{
    m_items.clear();
    m_selected = kNoItem;
}

ListItemId HeadlessListView::itemAt(int index) const
{
    return at(index).id;
}

int HeadlessListView::indexOf(ListItemId item) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == item)
            return int(i) + 1;
    }
    // 0 means the id is not in the list, for example after its entry was removed.
    return 0;
}

QStringList HeadlessListView::texts() const
{
    QStringList out;
    for (const Item& item : m_items)
        out.append(item.text);
    return out;
}

void HeadlessListView::setTexts(const QStringList& texts)
{
    clear();
    for (const QString& text : texts)
        add(text);
}

HeadlessOptionGroups::HeadlessOptionGroups()
{
    // The frames are options 1-4, 5-7 and 8-9. Each button gets its frame's full list, itself
    // included.
    const QList<QList<int>> frames = {{1, 2, 3, 4}, {5, 6, 7}, {8, 9}};
    for (const QList<int>& frame : frames) {
        QList<HeadlessOptionButton*> buttons;
        for (int i : frame)
            buttons.append(&option[i]);
        for (HeadlessOptionButton* b : buttons)
            b->m_frame = buttons;
    }
    // Set directly, so no click is raised at construction.
    option[1].m_on = true;
    option[5].m_on = true;
    option[8].m_on = true;
}

void HeadlessOptionGroups::connect(Form1Events& events)
{
    for (int i = 1; i <= 9; ++i)
        option[i].onClick([&events, i] { events.optionClick(i); });
    text1.onChange([&events] { events.text1Change(); });
}
