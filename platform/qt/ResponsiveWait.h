// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QEvent;
class QWidget;

// Waits for work outside the program (the spreadsheet engine, the PDF printer, the printer's
// turn) without freezing the window. The work runs on a thread of its own while this thread
// keeps painting and answering the window manager and assistive technology; the window's own
// state stays as it was, because everything that could change it waits until the program next
// processes its events as it always did:
// - input (mouse, keys, wheel) stays in the window system's queue, or is held in order when it
//   was posted;
// - closing a window is held and done at the next event processing, after the input that came
//   before it;
// - the window's widgets get no timer events, so a button that assistive technology pressed
//   clicks only later (its timer fires again);
// - a drop is refused, since a drag cannot be held open.
// Where no window can be kept alive (no application, another thread, or inside such work) the
// work runs where it is called, exactly as without this.
class ResponsiveWait : public QObject
{
  public:
    // The one of this program: every wait shares its thread, so the engine sees one caller.
    static ResponsiveWait& instance();

    ResponsiveWait();
    ~ResponsiveWait() override;

    // Runs fn to its end and gives back its result, or throws what it threw.
    template <typename F> auto call(F&& fn) -> decltype(fn())
    {
        using R = decltype(fn());
        if constexpr (std::is_void_v<R>) {
            run([&] { fn(); });
        } else {
            std::optional<R> result;
            run([&] { result.emplace(fn()); });
            return std::move(*result);
        }
    }
    void run(const std::function<void()>& work);

    // For work that needs the program's thread (a box that asks the user something): runs fn
    // there, with the window taking input as a modal box does, and returns when it is done. On
    // the program's thread itself it runs at once.
    void onProgramThread(const std::function<void()>& fn);

    // Whether the window is kept alive for a wait right now.
    bool waiting() const { return m_depth > 0; }
    // The longest single wait so far, in milliseconds, and a fresh count from now.
    qint64 longestWaitMs() const { return m_longestWaitMs; }
    void resetLongestWait() { m_longestWaitMs = 0; }
    // All the time spent waiting so far, in milliseconds.
    qint64 totalWaitMs() const { return m_totalWaitMs; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct Job;
    bool canKeepAlive() const;
    void workerLoop();
    void releaseHeld();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;
    bool m_quit = false;
    std::thread::id m_workerId;
    std::thread m_worker;

    int m_depth = 0;
    int m_suspended = 0; // inside onProgramThread: nothing is held
    qint64 m_longestWaitMs = 0;
    qint64 m_totalWaitMs = 0;
    // Held until the next event processing, in the order they came.
    std::vector<std::pair<QPointer<QObject>, QEvent*>> m_heldInput;
    std::vector<QPointer<QWidget>> m_heldCloses;
    bool m_releasePosted = false;
    bool m_releasing = false;
};
