// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/RunTimeError.h"
#include "platform/uno/CallWatchdog.h"
#include "platform/uno/EngineProfile.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <sys/types.h>

struct EngineProcessSettings
{
    QString officeProgramDir;
    // Folder holding the engine's private profiles (one per concurrently running program).
    QString profileRoot;
    std::optional<bool> headless;
};

// The office process that stands in for the spreadsheet application: started on demand with a
// private profile, reached over a private URP pipe, watched by a deadline on every call, and
// killed by its PID when a call passes its deadline or when it will not end by itself.
class EngineProcess
{
  public:
    explicit EngineProcess(EngineProcessSettings settings);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Starts the process when none is running (a dead one is replaced). Raises RunTimeError.
    void ensureRunning();
    bool isRunning();
    // Asks the office to end (after its documents were closed), then kills it if it lingers.
    // why says what for, in the engine's diagnostic log (EngineLog.h).
    void stop(std::chrono::milliseconds grace, const char* why);
    void kill(const char* why);

    pid_t pid() const { return m_pid; }
    bool headless() const { return m_headless; }
    // Changes with every start, so objects of an earlier process can tell that they are stale.
    quint64 generation() const { return m_generation; }
    // The private folder of this process's print jobs and of the engine's own temporary files
    // (made on first use); removed when this object goes.
    QString jobFolder();
    // Removes the job folder now (a later job makes a new one).
    void removeJobFolder();
    // Resident memory of the office process in KiB (0 when it does not run).
    qint64 residentKiB() const;

    css::uno::Reference<css::uno::XComponentContext> context() const { return m_context; }
    css::uno::Reference<css::frame::XDesktop2> desktop() const { return m_desktop; }

    // Runs fn with a deadline: when it passes, the process is killed, which makes the blocked
    // UNO call fail at once. UNO failures leave as RunTimeError.
    template <typename F> auto guarded(std::chrono::milliseconds limit, F&& fn) -> decltype(fn())
    {
        if (m_pid <= 0)
            throw stoppedError();
        Scope scope(*this, limit);
        try {
            return fn();
        } catch (const css::lang::DisposedException& e) {
            throw translate(e, scope.fired(), true);
        } catch (const css::uno::Exception& e) {
            throw translate(e, scope.fired(), false);
        }
    }

    RunTimeError stoppedError() const;

  private:
    class Scope
    {
      public:
        Scope(EngineProcess& process, std::chrono::milliseconds limit);
        ~Scope();
        bool fired() const;

      private:
        EngineProcess& m_process;
    };

    RunTimeError translate(const css::uno::Exception& e, bool fired, bool disposed);
    void start();
    pid_t spawn();
    // Connects to the process just spawned; returns its exit code when it ended instead.
    std::optional<int> connect(std::chrono::steady_clock::time_point giveUp);
    void reap(bool wait);
    QString engineTempFolder();

    EngineProcessSettings m_settings;
    bool m_headless = true;
    pid_t m_pid = -1;
    quint64 m_generation = 0;
    EngineProfile m_profile;
    QString m_pipeName;
    QString m_pipePath;
    QString m_jobFolder;
    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;

    CallWatchdog m_watchdog;
};
