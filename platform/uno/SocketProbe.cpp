// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/SocketProbe.h"

#include <QFile>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

SocketProbe::Result SocketProbe::probe(const QString& path, Greeting greeting)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    // lstat does not follow links, so a link, a non-socket, or another user's socket gives Unknown
    // without any connect.
    if (::lstat(native.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return Result::Unknown;
    sockaddr_un address{};
    // The path must fit with its terminating null: with a 108-byte sun_path, at most 107 bytes.
    if (native.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return Result::Unknown;
    address.sun_family = AF_UNIX;
    // The + 1 copies the null that constData ends with.
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Result::Unknown;
    // Any failed connect, a refusal among them, counts as Dead once the socket file is known to be
    // ours.
    const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // The office then reads the end of the stream and goes on waiting for the next caller.
    if (live && greeting == Greeting::Take) {
        // Waits up to 500 ms for the greeting and reads at most 64 bytes of it without blocking;
        // the bytes are dropped.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 500) > 0 && (p.revents & POLLIN)) {
            char text[64];
            [[maybe_unused]] const auto n = ::recv(fd, text, sizeof(text), MSG_DONTWAIT);
        }
    }
    ::close(fd);
    return live ? Result::Live : Result::Dead;
}
