// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

// The signals that ask a program to end, SIGTERM (the desktop's logout, a service manager),
// SIGHUP (its terminal went away) and SIGINT (Ctrl+C), turned into calls from the event loop:
// the handler only writes the signal's number into a pipe, which the event loop reads, so the
// program ends in its own time and way. A SIGINT after any of them ends the program at once
// (AbruptEnd), with the status a shell gives an interrupted command.
// One may exist at a time; it puts the signals' earlier handling back when it goes.
class EndSignals : public QObject
{
  public:
    explicit EndSignals(std::function<void(int signal)> onSignal);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // 128 plus the signal's number, as shells report a command a signal ended: 130 for
    // SIGINT, 143 for SIGTERM, 129 for SIGHUP.
    static int exitStatusFor(int signal);
    // "SIGINT", "SIGTERM", "SIGHUP".
    static QString nameOf(int signal);

  private:
    void readPipe();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
