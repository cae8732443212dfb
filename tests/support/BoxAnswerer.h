// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// While it lives, answers every message box of the real window with its default button, keeping
// what each said as "title: text".
class BoxAnswerer
{
  public:
    BoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown.append(box->windowTitle() + QStringLiteral(": ") + box->text());
                box->defaultButton() ? box->defaultButton()->click() : box->accept();
            }
        });
        m_timer.start(20);
    }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    QStringList shown;

  private:
    QTimer m_timer;
};
