// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/qt/MainWindow.h"

#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

// The widget of the window whose accessible name is name; fails the test when there is not
// exactly one.
inline QWidget* byName(QWidget& window, const QString& name)
{
    QList<QWidget*> found;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->accessibleName() == name)
            found.append(w);
    }
    if (found.size() != 1) {
        ADD_FAILURE() << found.size() << " controls named '" << name.toStdString() << "'";
        return found.isEmpty() ? nullptr : found.first();
    }
    return found.first();
}

// The window shown and exposed, so that simulated input reaches it.
inline void showAndWait(MainWindow& window)
{
    window.showCentered();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}
