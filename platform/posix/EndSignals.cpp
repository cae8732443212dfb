// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/posix/EndSignals.h"

#include "platform/AbruptEnd.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_endAsked{false};
// Indexed like kSignals; the destructor puts these handlings back.
struct sigaction g_previous[3];

void onEndSignal(int signal)
{
    // write() may change errno under the code the signal interrupted, so it is saved and restored
    // around it.
    const int savedErrno = errno;
    // The first request is the program's to carry out; an interrupt after it is the user
    // insisting.
    if (signal == SIGINT && g_endAsked.exchange(true))
        AbruptEnd::request(EndSignals::exitStatusFor(SIGINT));
    g_endAsked = true;
    const char byte = static_cast<char>(signal);
    // The pipe does not block: when it is full, the byte is lost instead of the handler waiting.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(std::function<void(int signal)> onSignal) : m_onSignal(std::move(onSignal))
{
    // When the pipe cannot be made, no handler is installed and m_notifier stays null, so the
    // destructor does nothing.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their usual effect
    g_endAsked = false;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readPipe(); });
    struct sigaction action
    {
    };
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes an interrupted system call resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void EndSignals::readPipe()
{
    char received[16];
    ssize_t count = 0;
    // Reading stops when the pipe is empty; each byte is passed on in order as a signal number.
    while ((count = ::read(g_pipe[0], received, sizeof received)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (m_onSignal)
                m_onSignal(received[i]);
        }
    }
}

int EndSignals::exitStatusFor(int signal)
{
    // For example, SIGTERM (15) gives 143.
    return 128 + signal;
}

QString EndSignals::nameOf(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}
