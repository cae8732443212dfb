// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/registry/PrinterTurnLock.h"

#include "platform/registry/RegistryLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Short enough that a hand-over between two exporting processes costs little, long enough
// that waiting costs no noticeable processor time.
constexpr std::chrono::milliseconds kPoll{10};

// The descriptor that holds the flock and how many takes of this process nest on it.
struct Held
{
    int fd = -1;
    int count = 0;
};

// This process's takes, by lock file: a second flock on a new descriptor would wait for our
// own lock.
std::mutex& heldMutex()
{
    static std::mutex mutex;
    return mutex;
}
// Keyed by the absolute path the constructor makes, so instances that wrote one file differently
// still share their takes.
QHash<QString, Held>& heldTurns()
{
    static QHash<QString, Held> turns;
    return turns;
}

int openLockFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool tryLock(int fd)
{
    // Non-blocking, so the loop in take can check its deadline between tries.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void unlockAndClose(int fd)
{
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

} // namespace

PrinterTurnLock::PrinterTurnLock(QString filePath, std::chrono::milliseconds wait)
    : m_filePath(QFileInfo(filePath).absoluteFilePath()), m_wait(wait)
{
}

QString PrinterTurnLock::filePathFor(const QString& registryFilePath)
{
    return QFileInfo(registryFilePath).absolutePath() + QStringLiteral("/locks/Kestrane PDF Writer.turn");
}

QString PrinterTurnLock::defaultFilePath()
{
    return filePathFor(RegistryLocation::defaultFilePath());
}

bool PrinterTurnLock::take()
{
    {
        const std::lock_guard<std::mutex> guard(heldMutex());
        Held& held = heldTurns()[m_filePath];
        // A nested take only counts and opens no new descriptor.
        if (held.count > 0) {
            ++held.count;
            return true;
        }
    }
    const int turn = openLockFile(m_filePath);
    const int queue = openLockFile(m_filePath + QStringLiteral(".queue"));
    // When either file cannot be opened, the turn is refused at once, without waiting.
    if (turn < 0 || queue < 0) {
        if (turn >= 0)
            ::close(turn);
        if (queue >= 0)
            ::close(queue);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + m_wait;
    bool queued = false;
    bool got = false;
    for (;;) {
        // Once the queue lock is held it is kept, and this process tries for the turn only while
        // holding it.
        queued = queued || tryLock(queue);
        if (queued && tryLock(turn)) {
            got = true;
            break;
        }
        // Checked after a try, so even a zero wait makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(kPoll);
    }
    // The queue is let go as soon as the turn is had or given up, so the next waiter can queue.
    unlockAndClose(queue);
    if (!got) {
        ::close(turn);
        return false;
    }
    const std::lock_guard<std::mutex> guard(heldMutex());
    heldTurns()[m_filePath] = Held{turn, 1};
    return true;
}

void PrinterTurnLock::give()
{
    const std::lock_guard<std::mutex> guard(heldMutex());
    auto it = heldTurns().find(m_filePath);
    // A give with no matching take is ignored.
    if (it == heldTurns().end() || it->count == 0)
        return;
    // Only the last give of the nested takes drops the flock and closes its descriptor.
    if (--it->count == 0) {
        unlockAndClose(it->fd);
        heldTurns().erase(it);
    }
}
