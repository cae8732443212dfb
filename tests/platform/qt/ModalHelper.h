// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// What became of one whenDialogOpens: whether the dialog opened and was acted on. A test that
// answers a dialog checks this, so that code which never opens the dialog cannot pass for code
// whose dialog was answered.
class DialogVisit
{
  public:
    DialogVisit() : m_acted(std::make_shared<bool>(false)) {}
    bool acted() const { return *m_acted; }

  private:
    template <class Dialog> friend DialogVisit whenDialogOpens(std::function<void(Dialog&)> act);
    std::shared_ptr<bool> m_acted;
};

// Plays the user of the next modal dialog: once it is open, runs act on it. Gives up after
// about five seconds without a dialog; the visit then reports that nothing was acted on.
template <class Dialog> [[nodiscard]] DialogVisit whenDialogOpens(std::function<void(Dialog&)> act)
{
    DialogVisit visit;
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act, acted = visit.m_acted] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            *acted = true;
            act(*dialog);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return visit;
}
