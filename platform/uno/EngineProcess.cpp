// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/EngineProcess.h"

#include "platform/AbruptEnd.h"
#include "platform/uno/EngineLog.h"
#include "platform/uno/JobFolders.h"
#include "platform/uno/StalePipes.h"
#include "platform/uno/UnoSupport.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts, watches and stops the office process that serves as the spreadsheet engine, and connects
// to it over a private URP pipe. start prepares the profile and clears stale pipes, then repeats
// spawn and connect until the desktop answers. It retries when the office asks to restart after
// profile setup, or hands the start to another office of its profile. reap is where a gone process
// is forgotten, along with its pipe and UNO references. Scope arms the CallWatchdog around calls
// into the engine, and translate turns a failed call into a RunTimeError.
extern char** environ;

using namespace css;
using UnoSupport::toOU;
using UnoSupport::toQ;

namespace {

// start retries on this exit code only up to the third attempt.
constexpr int kFirstStartRestartCode = 81;
// One deadline covers all start attempts together, not each one.
constexpr auto kStartLimit = std::chrono::seconds(90);
constexpr auto kPollInterval = std::chrono::milliseconds(50);

// The UNO runtime of this process: bootstrapped once from the office's own fundamentalrc, so
// that the bridge and connector implementations come from the office that we drive. Never
// disposed: other libraries' static destructors may still release UNO references at exit.
uno::Reference<uno::XComponentContext> localContext(const QString& programDir)
{
    // The static initializer runs once per program, so later calls ignore programDir and return
    // the first context.
    static uno::Reference<uno::XComponentContext>* context = [&programDir] {
        rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"), toOU(QStringLiteral("vnd.sun.star.pathname:") +
                                                            programDir + QStringLiteral("/fundamentalrc")));
        return new uno::Reference<uno::XComponentContext>(cppu::defaultBootstrap_InitialComponentContext());
    }();
    return *context;
}

QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    auto* generator = QRandomGenerator::system();
    // Each byte comes from the system generator, and hex doubles the length: 16 bytes give a
    // 32-character name.
    for (int i = 0; i < bytes; ++i)
        data[i] = static_cast<char>(generator->bounded(256));
    return QString::fromLatin1(data.toHex());
}

EngineProcessSettings withDefaults(EngineProcessSettings settings)
{
    if (settings.officeProgramDir.isEmpty())
        settings.officeProgramDir = QStringLiteral(ORVELLE_OFFICE_PROGRAM_DIR);
    if (settings.profileRoot.isEmpty())
        settings.profileRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                               QStringLiteral("/orvelle");
    return settings;
}

} // namespace

EngineProcess::EngineProcess(EngineProcessSettings settings)
    : m_settings(withDefaults(std::move(settings))), m_profile(m_settings.profileRoot)
{
    // Unless the settings decide, the engine runs headless when neither an X11 nor a Wayland
    // display is set.
    m_headless = m_settings.headless.value_or(qEnvironmentVariableIsEmpty("DISPLAY") &&
                                              qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

EngineProcess::~EngineProcess()
{
    // The office gets three seconds to terminate before it is killed. The job folder is removed
    // only after the process has ended.
    if (m_pid > 0)
        stop(std::chrono::seconds(3), "its owner goes");
    removeJobFolder();
}

void EngineProcess::removeJobFolder()
{
    if (!m_jobFolder.isEmpty())
        QDir(m_jobFolder).removeRecursively();
    m_jobFolder.clear();
}

void EngineProcess::ensureRunning()
{
    if (isRunning())
        return;
    start();
}

bool EngineProcess::isRunning()
{
    reap(false);
    return m_pid > 0;
}

void EngineProcess::reap(bool wait)
{
    if (m_pid <= 0)
        return;
    int status = 0;
    pid_t r = -1;
    do {
        // Retries when a signal interrupts waitpid. With WNOHANG, a result of 0 means the child
        // still runs.
        r = ::waitpid(m_pid, &status, wait ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return;
    // Not reapable by us but still there: it lives on (and owns its profile).
    if (r < 0 && ::kill(m_pid, 0) == 0) {
        // A non-blocking check leaves such a process alone. A waiting reap kills it, then forgets
        // it, since it cannot be waited for.
        if (!wait)
            return;
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
    }
    if (r == m_pid && WIFSIGNALED(status))
        qCInfo(engineLog, "engine %d ended by signal %d", int(m_pid), WTERMSIG(status));
    else if (r == m_pid)
        qCInfo(engineLog, "engine %d ended with code %d", int(m_pid), WEXITSTATUS(status));
    // Gone (or not ours any more): forget it, and the pipe it can no longer serve.
    AbruptEnd::forget(m_pid);
    // The watchdog drops the PID too, so it cannot later kill a process that reuses the number.
    m_watchdog.forget();
    m_pid = -1;
    m_desktop.clear();
    m_context.clear();
    if (!m_pipePath.isEmpty())
        ::unlink(QFile::encodeName(m_pipePath).constData());
    // A killed office also leaves its profile's single-instance pipe behind.
    StalePipes::removeDeadInstancePipe(m_profile.dir());
}

void EngineProcess::kill(const char* why)
{
    if (m_pid <= 0)
        return;
    qCInfo(engineLog, "killing engine %d: %s", int(m_pid), why);
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    // With wait true, waitpid never returns 0 here, so m_pid is -1 on return.
    reap(true);
}

void EngineProcess::stop(std::chrono::milliseconds grace, const char* why)
{
    if (!isRunning())
        return;
    qCInfo(engineLog, "stopping engine %d: %s", int(m_pid), why);
    try {
        // terminate is requested through guarded, with the grace as its limit. A RunTimeError from
        // it is ignored, because the polling and kill below end the process anyway.
        guarded(std::chrono::duration_cast<std::chrono::milliseconds>(grace), [&] {
            if (m_desktop.is())
                m_desktop->terminate();
        });
    } catch (const RunTimeError&) {
        // It ends one way or the other below.
    }
    // Polls every 50 ms until the grace runs out. kill does nothing when the process was already
    // reaped.
    const auto giveUp = std::chrono::steady_clock::now() + grace;
    while (isRunning() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(kPollInterval);
    kill("it did not end within its grace after being asked to");
}

QString EngineProcess::jobFolder()
{
    // A new folder is made when none exists yet or the old one was deleted.
    if (m_jobFolder.isEmpty() || !QFileInfo(m_jobFolder).isDir()) {
        // Those of programs that were killed outright go first.
        static std::once_flag orphansRemoved;
        // call_once sweeps orphaned folders only once per program run, across all EngineProcess
        // objects.
        std::call_once(orphansRemoved, [] { JobFolders::removeOrphans(); });
        const QString folder = JobFolders::create();
        // An empty name means creation failed, which is reported as a path/file access error.
        if (folder.isEmpty())
            throw RunTimeError::pathFileAccessError();
        m_jobFolder = folder;
    }
    return m_jobFolder;
}

QString EngineProcess::engineTempFolder()
{
    return jobFolder() + QStringLiteral("/engine-tmp");
}

qint64 EngineProcess::residentKiB() const
{
    if (m_pid <= 0)
        return 0;
    // Reads VmRSS from /proc: a line "VmRSS:   123456 kB" gives 123456, and any failure gives 0.
    QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

RunTimeError EngineProcess::stoppedError() const
{
    return RunTimeError::engineError(QStringLiteral(
        "The spreadsheet engine stopped unexpectedly. It will be started again for the next workbook."));
}

RunTimeError EngineProcess::translate(const uno::Exception& e, bool fired, bool disposed)
{
    // A fired watchdog means the engine was killed. reap(true) collects it, and the limit is shown
    // in seconds: 30000 ms appears as 30.
    if (fired) {
        reap(true);
        return RunTimeError::engineError(
            QStringLiteral(
                "The spreadsheet engine did not finish within the time allowed (%1 s) and was stopped. "
                "It will be started again for the next workbook.")
                .arg(QString::number(m_watchdog.limit().count() / 1000.0, 'g', 3)));
    }
    // A dead office shows itself as a disposed bridge; a closed document is disposed too, while
    // its office lives on.
    if (disposed) {
        // Waits up to 300 ms for a dying office to be reaped, so its death is told apart from a
        // disposed document whose office lives on.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (isRunning() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!isRunning())
        return stoppedError();
    // An empty message falls back to the generic object-defined wording.
    const QString message = toQ(e.Message);
    return RunTimeError::engineError(
        message.isEmpty() ? QStringLiteral("Application-defined or object-defined error") : message);
}

EngineProcess::Scope::Scope(EngineProcess& process, std::chrono::milliseconds limit) : m_process(process)
{
    // Scopes nest: only the outermost one's limit and the PID current at its entry are watched.
    process.m_watchdog.enter(process.m_pid, limit);
}

EngineProcess::Scope::~Scope()
{
    m_process.m_watchdog.leave();
}

bool EngineProcess::Scope::fired() const
{
    return m_process.m_watchdog.fired();
}

pid_t EngineProcess::spawn()
{
    // A random name per spawn keeps each engine's pipe distinct, and m_pipePath is where connect
    // expects that socket to appear.
    m_pipeName = QStringLiteral("orvelle_") + randomHex(16);
    m_pipePath = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::geteuid()).arg(m_pipeName);

    const QByteArray program =
        QFile::encodeName(m_settings.officeProgramDir + QStringLiteral("/soffice.bin"));
    const QByteArray profileUrl = m_profile.argument();
    const QByteArray accept =
        QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_pipeName).toUtf8();
    // --headless without a display, else --invisible; --nodefault and --norestore keep the office
    // from opening a start document or recovering earlier ones.
    std::vector<QByteArray> args = {
        program,         profileUrl,        accept,
        "--norestore",   "--nologo",        "--nodefault",
        "--nolockcheck", "--nocrashreport", m_headless ? "--headless" : "--invisible"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The engine must not join the desktop session (it would be restored at the next login).
    // Its own temporary files (copies of what it loads, some as large as the workbook) go into
    // the job folder, which goes when the program ends, however the engine ended.
    const QString tempFolder = engineTempFolder();
    if (!QDir().mkpath(tempFolder))
        throw engineStartError(QStringLiteral("its temporary folder %1 cannot be made.").arg(tempFolder));
    const QByteArray temp = QFile::encodeName(tempFolder);
    std::vector<QByteArray> envStore;
    // The environment is copied without the session manager and the temp variables, which are then
    // set to the job's temp folder.
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "SESSION_MANAGER=", 16) == 0 || std::strncmp(*e, "TMPDIR=", 7) == 0 ||
            std::strncmp(*e, "TMP=", 4) == 0 || std::strncmp(*e, "TEMP=", 5) == 0)
            continue;
        envStore.emplace_back(*e);
    }
    for (const char* name : {"TMPDIR=", "TMP=", "TEMP="})
        envStore.emplace_back(QByteArray(name) + temp);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const QByteArray logPath = QFile::encodeName(m_profile.dir() + QStringLiteral("/engine.log"));
    // The log is truncated at each spawn, and O_NOFOLLOW refuses a symlink at that path. O_CLOEXEC
    // does not reach the child's 0 to 2, because dup2 clears it on the copies.
    const int logFd =
        ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The parent's PID is read before fork, so the child can tell whether its parent died before
    // PR_SET_PDEATHSIG took effect.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died between fork and prctl would never send the death signal, so the
        // child quits at once.
        if (::getppid() != parent)
            ::_exit(127);
        if (nullFd >= 0)
            ::dup2(nullFd, 0);
        if (logFd >= 0) {
            ::dup2(logFd, 1);
            ::dup2(logFd, 2);
        }
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        ::umask(077); // the URP pipe socket must be reachable by this user only
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent's copies of both descriptors are closed whether or not fork succeeded.
    if (logFd >= 0)
        ::close(logFd);
    if (nullFd >= 0)
        ::close(nullFd);
    if (pid < 0)
        throw engineStartError(QString::fromLocal8Bit(std::strerror(errno)));
    ::setpgid(pid, pid);
    // Because both sides of the fork set the group, killing -pid also reaches the office's
    // children. The PID is registered here, and reap and connect later remove it with
    // AbruptEnd::forget.
    AbruptEnd::killOnAbruptEnd(pid);
    return pid;
}

std::optional<int> EngineProcess::connect(std::chrono::steady_clock::time_point giveUp)
{
    const auto resolver = bridge::UnoUrlResolver::create(localContext(m_settings.officeProgramDir));
    const OUString url =
        toOU(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_pipeName));
    const QByteArray pipe = QFile::encodeName(m_pipePath);
    // Polls every 50 ms until giveUp, first checking whether the office has already exited.
    while (std::chrono::steady_clock::now() < giveUp) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            AbruptEnd::forget(m_pid);
            m_pid = -1;
            ::unlink(pipe.constData());
            // An exit code is returned as is, and death by signal n becomes 128 + n: SIGKILL gives
            // 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        struct stat st
        {
        };
        if (::lstat(pipe.constData(), &st) == 0) {
            // The socket must be owned by this user and have no group or other permission bits.
            // Otherwise the engine is killed and the start fails.
            if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
                kill("its connection could be reached by other users");
                throw engineStartError(
                    QStringLiteral("its connection %1 could be reached by other users.").arg(m_pipePath));
            }
            // NoConnectException means the socket exists but the office does not accept yet, so
            // the loop polls again.
            try {
                const uno::Reference<uno::XComponentContext> remote(resolver->resolve(url),
                                                                    uno::UNO_QUERY_THROW);
                m_desktop = frame::Desktop::create(remote);
                m_context = remote;
                return std::nullopt;
            } catch (const connection::NoConnectException&) {
                // Not accepting yet.
            }
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    kill("it did not answer within its start's time");
    throw engineStartError(QStringLiteral("it did not answer within %1 seconds.")
                               .arg(std::chrono::duration_cast<std::chrono::seconds>(kStartLimit).count()));
}

void EngineProcess::start()
{
    // Any earlier engine is killed first; kill does nothing when none runs.
    kill("a new engine replaces it");
    // What an engine that crashed left in its temporary folder is of no use to the next one.
    if (!m_jobFolder.isEmpty())
        QDir(engineTempFolder()).removeRecursively();
    if (!QFileInfo(m_settings.officeProgramDir + QStringLiteral("/soffice.bin")).isExecutable())
        throw engineStartError(QStringLiteral("LibreOffice Calc is not installed (%1 holds no soffice.bin).")
                                   .arg(m_settings.officeProgramDir));
    // The profile steps run in this order: claim it, end stray offices on it, remove dead engine
    // pipes, then seed it from the office directory.
    m_profile.claim();
    m_profile.endStrays();
    StalePipes::removeDeadEnginePipes();
    m_profile.seed(m_settings.officeProgramDir);
    // A writer to a dead engine's pipe must get an error, not end this program.
    struct sigaction current
    {
    };
    // SIGPIPE is ignored only while it still has the default action, so a handler set elsewhere is
    // left in place.
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGPIPE, SIG_IGN);

    // A restart after profile setup does not extend the 90 seconds, since the deadline is computed
    // once.
    const auto giveUp = std::chrono::steady_clock::now() + kStartLimit;
    for (int attempt = 1;; ++attempt) {
        m_pid = spawn();
        std::optional<int> ended;
        try {
            // connect returns nothing once the desktop answers, or the exit code when the office
            // ended first.
            ended = connect(giveUp);
        } catch (const uno::Exception& e) {
            kill("its connection failed at its start");
            throw engineStartError(toQ(e.Message));
        } catch (const cppu::BootstrapException& e) {
            kill("its connection failed at its start");
            throw engineStartError(toQ(e.getMessage()));
        }
        if (!ended)
            break;
        // A fresh profile's first run sets the profile up and asks to be started again.
        if (*ended == kFirstStartRestartCode && attempt < 3) {
            // At most three spawns in all: exit 81 on attempt 1 or 2 retries, while on attempt 3
            // it falls through to the error below.
            qCInfo(engineLog, "engine set its new profile up and asked to be started again");
            continue;
        }
        // Success at once means another office of this profile took the request over.
        if (*ended == 0 && attempt < 3) {
            qCInfo(engineLog, "engine ended at once: another office of its profile took the start over; "
                              "ending that one and starting again");
            // Exit 0 on attempt 1 or 2 leads to ending the profile's stray offices and removing
            // their instance pipe before the next spawn.
            m_profile.endStrays();
            // A stray that was stopped still had its pipe accept the request; ended, it leaves
            // the pipe behind, which the next start would try again.
            StalePipes::removeDeadInstancePipe(m_profile.dir());
            continue;
        }
        // Any other code, or a third restart request, fails the start with that code and the path
        // of the engine log.
        throw engineStartError(QStringLiteral("it ended with code %1 (see %2).")
                                   .arg(*ended)
                                   .arg(m_profile.dir() + QStringLiteral("/engine.log")));
    }
    // m_generation counts successful starts only.
    ++m_generation;
    qCInfo(engineLog, "engine %d started (profile %s)", int(m_pid), qUtf8Printable(m_profile.dir()));
}
