// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/ResponsiveWait.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace {

// Posted to the wait itself: what was held goes to the window at the next event processing.
const QEvent::Type kReleaseHeld = static_cast<QEvent::Type>(QEvent::registerEventType());

// The event types held for later while a wait runs; closes, timers and drags are handled apart in
// eventFilter, and every other type passes through.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

} // namespace

// Shared by the waiting thread and the worker through shared_ptr, so it lives until both are done
// with it.
struct ResponsiveWait::Job
{
    std::function<void()> work;
    std::exception_ptr failure;
    // Atomic because the waiting thread reads it in its exec loop without taking the mutex.
    std::atomic<bool> done{false};
    QEventLoop* loop = nullptr; // under the wait's mutex: cleared before the loop goes
};

ResponsiveWait& ResponsiveWait::instance()
{
    // Made on first use and never destroyed: waits may still run while static objects end.
    static ResponsiveWait* wait = new ResponsiveWait;
    return *wait;
}

// m_worker is declared after the mutex, condition, queue and quit flag, so they exist before the
// thread starts; its id is stored afterwards for canKeepAlive.
ResponsiveWait::ResponsiveWait() : m_worker([this] { workerLoop(); })
{
    std::lock_guard lock(m_mutex);
    m_workerId = m_worker.get_id();
}

// The worker returns only once its queue is empty, so queued jobs still finish before the join;
// clones of held input that were never posted are deleted here.
ResponsiveWait::~ResponsiveWait()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_worker.join();
    for (auto& held : m_heldInput)
        delete held.second;
}

// Refused on the worker thread itself because its only worker would be busy running the caller,
// and when this object lives elsewhere because its filter and posted events must run on the
// application's thread.
bool ResponsiveWait::canKeepAlive() const
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread() &&
           std::this_thread::get_id() != m_workerId && thread() == application->thread();
}

void ResponsiveWait::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;
        const std::shared_ptr<Job> job = m_jobs.front();
        m_jobs.pop_front();
        lock.unlock();
        try {
            job->work();
        } catch (...) {
            job->failure = std::current_exception();
        }
        // done is set and loop read under the mutex, and run clears loop under the same mutex
        // before its QEventLoop goes out of scope, so quit is never queued to a destroyed loop.
        lock.lock();
        job->done = true;
        if (job->loop)
            QMetaObject::invokeMethod(job->loop, "quit", Qt::QueuedConnection);
    }
}

void ResponsiveWait::run(const std::function<void()>& work)
{
    if (!canKeepAlive()) {
        work();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    auto job = std::make_shared<Job>();
    job->work = work;
    job->loop = &loop;
    // m_depth counts nested waits, as when an event handled inside the loop starts another run;
    // the filter is installed only for the outermost one.
    if (m_depth++ == 0)
        QCoreApplication::instance()->installEventFilter(this);
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(job);
    }
    m_wake.notify_all();
    // exec is entered again until done, so a quit meant for another loop does not end this wait
    // early, and it is never entered when the job already finished.
    while (!job->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    {
        std::lock_guard lock(m_mutex);
        job->loop = nullptr;
    }
    if (--m_depth == 0) {
        QCoreApplication::instance()->removeEventFilter(this);
        // m_releasePosted keeps this to one release event however many waits end before it
        // arrives.
        if ((!m_heldInput.empty() || !m_heldCloses.empty()) && !m_releasePosted) {
            m_releasePosted = true;
            QCoreApplication::postEvent(this, new QEvent(kReleaseHeld));
        }
    }
    m_longestWaitMs = std::max(m_longestWaitMs, timer.elapsed());
    // Only the outermost wait adds to the total, so nested time is not counted twice: an outer 500
    // ms wait holding an inner 200 ms one gives 500 for both longest and total.
    if (m_depth == 0)
        m_totalWaitMs += timer.elapsed();
    // Thrown only after the depth and filter are restored, so a failing job leaves no filter
    // installed.
    if (job->failure)
        std::rethrow_exception(job->failure);
}

void ResponsiveWait::onProgramThread(const std::function<void()>& fn)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        fn();
        return;
    }
    std::exception_ptr failure;
    // Blocks the calling thread until fn has run on this object's thread; m_suspended lets the
    // filter pass everything meanwhile, so a box fn shows takes input.
    QMetaObject::invokeMethod(
        this,
        [&] {
            ++m_suspended;
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
            --m_suspended;
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

bool ResponsiveWait::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only during a wait, never while suspended, and only on widgets.
    if (m_depth == 0 || m_suspended > 0 || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if (type == QEvent::Close && widget->isWindow()) {
        if (std::find(m_heldCloses.begin(), m_heldCloses.end(), widget) == m_heldCloses.end())
            m_heldCloses.emplace_back(widget);
        event->ignore();
        return true;
    }
    if (isInput(type)) {
        // Window-system input stays in its queue meanwhile; this was posted or sent.
        m_heldInput.emplace_back(watched, event->clone());
        return true;
    }
    if (type == QEvent::Timer)
        return true;
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        static_cast<QDropEvent*>(event)->ignore();
        return true;
    }
    return false;
}

bool ResponsiveWait::event(QEvent* event)
{
    if (event->type() != kReleaseHeld)
        return QObject::event(event);
    // Cleared first so a later wait can post a new release.
    m_releasePosted = false;
    if (m_depth > 0) {
        // Another wait began before this arrived: it releases them when it ends.
        return true;
    }
    releaseHeld();
    return true;
}

void ResponsiveWait::releaseHeld()
{
    // Guards against entering again through the processEvents call below.
    if (m_releasing)
        return;
    m_releasing = true;
    // Input held here goes first, in its order; then the window system's queue, which holds
    // what the user did before asking to close; then the close.
    auto input = std::exchange(m_heldInput, {});
    // Events whose receiver is gone are deleted here; the others pass to the application's queue
    // with postEvent.
    for (auto& [receiver, held] : input) {
        if (receiver)
            QCoreApplication::postEvent(receiver.data(), held);
        else
            delete held;
    }
    // Delivers the posted input and the window system's queue before any held close is done.
    QCoreApplication::processEvents();
    const auto closes = std::exchange(m_heldCloses, {});
    for (const QPointer<QWidget>& window : closes) {
        if (window)
            window->close();
    }
    m_releasing = false;
}
