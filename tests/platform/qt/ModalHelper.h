#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Plays the user of the next modal dialog: once it is open, runs act on it. When no dialog
// opens in time the test fails through its own expectations (nothing was acted on).
template <class Dialog> void whenDialogOpens(std::function<void(Dialog&)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}
