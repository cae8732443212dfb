#include "platform/uno/EngineProcess.h"

#include "platform/uno/UnoSupport.h"
#include "platform/uno/UserOffice.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace css;
using UnoSupport::toOU;
using UnoSupport::toQ;

namespace {

constexpr int kFirstStartRestartCode = 81;
constexpr auto kStartLimit = std::chrono::seconds(90);
constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr int kProfileSlots = 32;

// The UNO runtime of this process: bootstrapped once from the office's own fundamentalrc, so
// that the bridge and connector implementations come from the office that we drive. Never
// disposed: other libraries' static destructors may still release UNO references at exit.
uno::Reference<uno::XComponentContext> localContext(const QString& programDir)
{
    static uno::Reference<uno::XComponentContext>* context = [&programDir] {
        rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                            toOU(QStringLiteral("vnd.sun.star.pathname:") + programDir + QStringLiteral("/fundamentalrc")));
        return new uno::Reference<uno::XComponentContext>(cppu::defaultBootstrap_InitialComponentContext());
    }();
    return *context;
}

QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    auto* generator = QRandomGenerator::system();
    for (int i = 0; i < bytes; ++i)
        data[i] = static_cast<char>(generator->bounded(256));
    return QString::fromLatin1(data.toHex());
}

bool ownedPrivateFolder(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

RunTimeError startError(const QString& why)
{
    return RunTimeError::engineError(QStringLiteral("The spreadsheet engine (LibreOffice Calc) could not be started: ") + why);
}

// The office's own version key, "7.4" for 7.4.x: the profile records it as the last version
// run, which spares every start the first-start work (graphics tests, what's-new).
QString officeSetupVersion(const QString& programDir)
{
    QFile file(programDir + QStringLiteral("/../share/registry/main.xcd"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression pattern(
        QStringLiteral(R"(<prop oor:name="ooSetupVersion">\s*<value>([^<]+)</value>)"));
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString seedItem(const QString& path, const QString& name, const QString& value)
{
    return QStringLiteral("<item oor:path=\"%1\"><prop oor:name=\"%2\" oor:op=\"fuse\"><value>%3</value></prop></item>\n")
        .arg(path, name, value);
}

// Ends any office still running on this profile (one that outlived an earlier run of ours):
// a second office on the same profile would only hand its arguments over to it and end.
void killStrays(const QByteArray& profileArgument)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
        if (!number || pid == ::getpid())
            continue;
        struct stat st {};
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        if (!cmdline.readAll().split('\0').contains(profileArgument))
            continue;
        ::kill(pid, SIGKILL);
        // Gone once its command line reads empty (a zombie has none).
        for (int i = 0; i < 100; ++i) {
            QFile again(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (!again.open(QIODevice::ReadOnly) || again.readAll().isEmpty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// Pipes of engines that were killed with the program that ran them stay behind in /tmp; an old
// one that nobody answers any more is removed.
void removeDeadPipes()
{
    const QDir tmp(QStringLiteral("/tmp"));
    const QString pattern = QStringLiteral("OSL_PIPE_%1_orvelle_*").arg(::geteuid());
    const auto now = std::chrono::system_clock::now();
    for (const QString& name : tmp.entryList({pattern}, QDir::System | QDir::Files)) {
        const QString path = tmp.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (now - std::chrono::system_clock::from_time_t(st.st_mtime) < std::chrono::minutes(1))
            continue;
        // Connecting tells a live pipe from a dead one; a live engine's own greeting is not
        // waited for.
        sockaddr_un address {};
        const QByteArray native = QFile::encodeName(path);
        if (native.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
            continue;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()) + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        if (!live)
            ::unlink(native.constData());
    }
}

} // namespace

EngineProcess::EngineProcess(EngineProcessSettings settings)
    : m_settings(std::move(settings))
{
    if (m_settings.officeProgramDir.isEmpty())
        m_settings.officeProgramDir = QStringLiteral(ORVELLE_OFFICE_PROGRAM_DIR);
    if (m_settings.profileRoot.isEmpty())
        m_settings.profileRoot =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/orvelle");
    m_headless = m_settings.headless.value_or(qEnvironmentVariableIsEmpty("DISPLAY")
                                              && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    m_watchdog = std::thread([this] { watchdogLoop(); });
}

EngineProcess::~EngineProcess()
{
    if (m_pid > 0)
        stop(std::chrono::seconds(3));
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
    if (!m_jobFolder.isEmpty())
        QDir(m_jobFolder).removeRecursively();
    if (m_profileLock >= 0)
        ::close(m_profileLock);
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
        r = ::waitpid(m_pid, &status, wait ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return;
    // Not reapable by us but still there: it lives on (and owns its profile).
    if (r < 0 && ::kill(m_pid, 0) == 0) {
        if (!wait)
            return;
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
    }
    // Gone (or not ours any more): forget it, and the pipe it can no longer serve.
    {
        std::lock_guard lock(m_mutex);
        m_watchedPid = -1;
    }
    m_pid = -1;
    m_desktop.clear();
    m_context.clear();
    if (!m_pipePath.isEmpty())
        ::unlink(QFile::encodeName(m_pipePath).constData());
    // A killed office also leaves its profile's single-instance pipe behind.
    const QString instancePipe = UserOffice::singleInstancePipeFor(QString::fromUtf8(QUrl::fromLocalFile(m_profileDir).toEncoded()));
    struct stat st {};
    if (::lstat(QFile::encodeName(instancePipe).constData(), &st) == 0 && st.st_uid == ::geteuid()
        && !UserOffice::answers(instancePipe))
        ::unlink(QFile::encodeName(instancePipe).constData());
}

void EngineProcess::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    reap(true);
}

void EngineProcess::stop(std::chrono::milliseconds grace)
{
    if (!isRunning())
        return;
    try {
        guarded(std::chrono::duration_cast<std::chrono::milliseconds>(grace), [&] {
            if (m_desktop.is())
                m_desktop->terminate();
        });
    } catch (const RunTimeError&) {
        // It ends one way or the other below.
    }
    const auto giveUp = std::chrono::steady_clock::now() + grace;
    while (isRunning() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(kPollInterval);
    kill();
}

QString EngineProcess::jobFolder()
{
    if (m_jobFolder.isEmpty() || !QFileInfo(m_jobFolder).isDir()) {
        QString base = QDir::tempPath() + QStringLiteral("/orvelle-jobs-") + randomHex(8);
        if (!QDir().mkpath(base) || !ownedPrivateFolder(base))
            throw RunTimeError::pathFileAccessError();
        m_jobFolder = base;
    }
    return m_jobFolder;
}

qint64 EngineProcess::residentKiB() const
{
    if (m_pid <= 0)
        return 0;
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
    return RunTimeError::engineError(
        QStringLiteral("The spreadsheet engine stopped unexpectedly. It will be started again for the next workbook."));
}

RunTimeError EngineProcess::translate(const uno::Exception& e, bool fired, bool disposed)
{
    if (fired) {
        reap(true);
        return RunTimeError::engineError(
            QStringLiteral("The spreadsheet engine did not finish within the time allowed (%1 s) and was stopped. "
                           "It will be started again for the next workbook.")
                .arg(QString::number(m_limit.count() / 1000.0, 'g', 3)));
    }
    // A dead office shows itself as a disposed bridge; a closed document is disposed too, while
    // its office lives on.
    if (disposed) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (isRunning() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!isRunning())
        return stoppedError();
    const QString message = toQ(e.Message);
    return RunTimeError::engineError(message.isEmpty() ? QStringLiteral("Application-defined or object-defined error")
                                                       : message);
}

EngineProcess::Scope::Scope(EngineProcess& process, std::chrono::milliseconds limit)
    : m_process(process)
{
    std::lock_guard lock(process.m_mutex);
    m_outer = process.m_depth++ == 0;
    if (m_outer) {
        process.m_fired = false;
        process.m_limit = limit;
        process.m_watchedPid = process.m_pid;
        process.m_deadline = std::chrono::steady_clock::now() + limit;
    }
    process.m_wake.notify_all();
}

EngineProcess::Scope::~Scope()
{
    std::lock_guard lock(m_process.m_mutex);
    if (--m_process.m_depth == 0)
        m_process.m_deadline.reset();
}

bool EngineProcess::Scope::fired() const
{
    std::lock_guard lock(m_process.m_mutex);
    return m_process.m_fired;
}

void EngineProcess::watchdogLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_deadline) {
            m_wake.wait(lock);
            continue;
        }
        const auto deadline = *m_deadline;
        if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && m_deadline && *m_deadline == deadline) {
            // Kill only; the caller's thread reaps, so the PID cannot be reused meanwhile.
            m_fired = true;
            m_deadline.reset();
            if (m_watchedPid > 0) {
                ::kill(-m_watchedPid, SIGKILL);
                ::kill(m_watchedPid, SIGKILL);
            }
        }
    }
}

void EngineProcess::claimProfile()
{
    if (m_profileLock >= 0)
        return;
    const QString root = m_settings.profileRoot;
    if (!QDir().mkpath(root) || !ownedPrivateFolder(root))
        throw startError(QStringLiteral("its profile folder %1 is not a private folder of this user.").arg(root));
    // One profile per running program: two office processes must never share one.
    for (int slot = 1; slot <= kProfileSlots; ++slot) {
        const QString lockPath = root + QStringLiteral("/engine-%1.lock").arg(slot);
        const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_profileLock = fd;
            m_profileDir = root + QStringLiteral("/engine-%1").arg(slot);
            if (!QDir().mkpath(m_profileDir) || !ownedPrivateFolder(m_profileDir))
                throw startError(QStringLiteral("its profile folder %1 is not a private folder of this user.").arg(m_profileDir));
            return;
        }
        ::close(fd);
    }
    throw startError(QStringLiteral("too many copies of the program are running."));
}

void EngineProcess::seedProfile()
{
    const QString version = officeSetupVersion(m_settings.officeProgramDir);
    QString items;
    if (!version.isEmpty())
        items += seedItem(QStringLiteral("/org.openoffice.Setup/Product"), QStringLiteral("ooSetupLastVersion"), version);
    // Nothing may ask the (absent) user anything, even when a document window is shown.
    items += seedItem(QStringLiteral("/org.openoffice.Setup/Product"), QStringLiteral("LastTimeGetInvolvedShown"),
                      QStringLiteral("4102444800"));
    items += seedItem(QStringLiteral("/org.openoffice.Setup/Product"), QStringLiteral("LastTimeDonateShown"),
                      QStringLiteral("4102444800"));
    items += seedItem(QStringLiteral("/org.openoffice.Office.Common/Misc"), QStringLiteral("FirstRun"), QStringLiteral("false"));
    items += seedItem(QStringLiteral("/org.openoffice.Office.Common/Misc"), QStringLiteral("ShowTipOfTheDay"),
                      QStringLiteral("false"));
    for (const char* bar : {"Readonly", "Signature", "Donate", "GetInvolved", "HyphenationMissing", "WhatsNew",
                            "HiddenTrackChanges"})
        items += seedItem(QStringLiteral("/org.openoffice.Office.UI/Infobar/Enabled"), QString::fromLatin1(bar),
                          QStringLiteral("false"));
    items += seedItem(QStringLiteral("/org.openoffice.Office.Recovery/AutoSave"), QStringLiteral("Enabled"),
                      QStringLiteral("false"));

    const QString userDir = m_profileDir + QStringLiteral("/user");
    QDir().mkpath(userDir);
    const QString path = userDir + QStringLiteral("/registrymodifications.xcu");
    QFile file(path);
    QString text;
    if (file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.readAll());
        file.close();
    }
    const QString closing = QStringLiteral("</oor:items>");
    if (!text.isEmpty() && text.contains(items))
        return;
    if (text.isEmpty() || !text.contains(closing)) {
        text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                              "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n")
            + closing + u'\n';
    }
    text.insert(text.lastIndexOf(closing), items);
    const QString temporary = path + QStringLiteral(".orvelle");
    QFile out(temporary);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(text.toUtf8());
        out.close();
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
    }
}

QByteArray EngineProcess::profileArgument() const
{
    return QByteArrayLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profileDir).toEncoded();
}

pid_t EngineProcess::spawn()
{
    m_pipeName = QStringLiteral("orvelle_") + randomHex(16);
    m_pipePath = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::geteuid()).arg(m_pipeName);

    const QByteArray program = QFile::encodeName(m_settings.officeProgramDir + QStringLiteral("/soffice.bin"));
    const QByteArray profileUrl = profileArgument();
    const QByteArray accept = QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_pipeName).toUtf8();
    std::vector<QByteArray> args = {program, profileUrl, accept, "--norestore", "--nologo", "--nodefault",
                                    "--nolockcheck", "--nocrashreport", m_headless ? "--headless" : "--invisible"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The engine must not join the desktop session (it would be restored at the next login).
    std::vector<QByteArray> envStore;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "SESSION_MANAGER=", 16) == 0)
            continue;
        envStore.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const QByteArray logPath = QFile::encodeName(m_profileDir + QStringLiteral("/engine.log"));
    const int logFd = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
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
    if (logFd >= 0)
        ::close(logFd);
    if (nullFd >= 0)
        ::close(nullFd);
    if (pid < 0)
        throw startError(QString::fromLocal8Bit(std::strerror(errno)));
    ::setpgid(pid, pid);
    return pid;
}

std::optional<int> EngineProcess::connect(std::chrono::steady_clock::time_point giveUp)
{
    const auto resolver = bridge::UnoUrlResolver::create(localContext(m_settings.officeProgramDir));
    const OUString url = toOU(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_pipeName));
    const QByteArray pipe = QFile::encodeName(m_pipePath);
    while (std::chrono::steady_clock::now() < giveUp) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            ::unlink(pipe.constData());
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        struct stat st {};
        if (::lstat(pipe.constData(), &st) == 0) {
            if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
                kill();
                throw startError(QStringLiteral("its connection %1 could be reached by other users.").arg(m_pipePath));
            }
            try {
                const uno::Reference<uno::XComponentContext> remote(resolver->resolve(url), uno::UNO_QUERY_THROW);
                m_desktop = frame::Desktop::create(remote);
                m_context = remote;
                return std::nullopt;
            } catch (const connection::NoConnectException&) {
                // Not accepting yet.
            }
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    kill();
    throw startError(QStringLiteral("it did not answer within %1 seconds.").arg(
        std::chrono::duration_cast<std::chrono::seconds>(kStartLimit).count()));
}

void EngineProcess::start()
{
    kill();
    if (!QFileInfo(m_settings.officeProgramDir + QStringLiteral("/soffice.bin")).isExecutable())
        throw startError(QStringLiteral("LibreOffice Calc is not installed (%1 holds no soffice.bin).").arg(m_settings.officeProgramDir));
    claimProfile();
    killStrays(profileArgument());
    removeDeadPipes();
    seedProfile();
    // A writer to a dead engine's pipe must get an error, not end this program.
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGPIPE, SIG_IGN);

    const auto giveUp = std::chrono::steady_clock::now() + kStartLimit;
    for (int attempt = 1;; ++attempt) {
        m_pid = spawn();
        std::optional<int> ended;
        try {
            ended = connect(giveUp);
        } catch (const uno::Exception& e) {
            kill();
            throw startError(toQ(e.Message));
        } catch (const cppu::BootstrapException& e) {
            kill();
            throw startError(toQ(e.getMessage()));
        }
        if (!ended)
            break;
        // A fresh profile's first run sets the profile up and asks to be started again.
        if (*ended == kFirstStartRestartCode && attempt < 3)
            continue;
        // Success at once means another office of this profile took the request over.
        if (*ended == 0 && attempt < 3) {
            killStrays(profileArgument());
            continue;
        }
        throw startError(QStringLiteral("it ended with code %1 (see %2).")
                             .arg(*ended)
                             .arg(m_profileDir + QStringLiteral("/engine.log")));
    }
    ++m_generation;
}
