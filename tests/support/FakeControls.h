// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/headless/HeadlessControls.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// The headless controls, with logs of what the program asked of them and hooks where a test
// can act.

class FakeWindow : public HeadlessWindow
{
  public:
    void setApplicationIcon() override { iconSet = true; }
    void setMousePointer(int p) override
    {
        HeadlessWindow::setMousePointer(p);
        pointerHistory.append(p);
        if (onMousePointer)
            onMousePointer(p);
    }
    void setMouseIcon(const QString& file) override { mouseIcon = file; }
    void setBackColors(std::uint32_t color) override { backColor = color; }
    void loadSkin(const QString& file) override { skin = file; }
    // Puts the pointer where a test starts from, as no call of the program's.
    void presetPointer(int p) { m_pointer = p; }

    bool iconSet = false;
    QList<int> pointerHistory;
    // Runs at every change of the pointer: a fixed point of a handler where a test can act.
    std::function<void(int)> onMousePointer;
    QString mouseIcon;
    std::uint32_t backColor = 0xFFFFFFu;
    QString skin;
};

class FakeProgressBar : public HeadlessProgressBar
{
  public:
    void setValue(double v) override
    {
        HeadlessProgressBar::setValue(v);
        values.append(v);
    }
    void setText(const QString& t) override
    {
        HeadlessProgressBar::setText(t);
        texts.append(t);
    }
    QList<double> values;
    QStringList texts;
};

class FakeListView : public HeadlessListView
{
  public:
    void ensureVisible(int index) override
    {
        HeadlessListView::ensureVisible(index);
        ensureVisibleCalls.append(index);
    }
    // Answers from rows of rowHeight pixels, the first at y = 0.
    int hitTest(int x, int y) const override;
    void setFocus() override { ++focusCalls; }
    void setMouseIcon(const QString& file) override { mouseIcon = file; }
    void setOleDragMode(int mode) override { oleDragMode = mode; }
    void addColumnHeader(const QString& text) override { columnHeaders.append(text); }
    void setColumnWidth(int column, int twips) override { columnWidths.append({column, twips}); }

    int rowHeight = 16;
    int focusCalls = 0;
    QList<int> ensureVisibleCalls;
    QString mouseIcon;
    int oleDragMode = 1;
    QStringList columnHeaders;
    QList<QPair<int, int>> columnWidths;
};

// All controls of the window, the options in their frames; connect() routes their events.
using FakeForm1Controls = BasicHeadlessForm1<FakeWindow, FakeListView, FakeProgressBar>;
