#include "platform/uno/UserOffice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool exists(const QByteArray& path) { return !path.isEmpty() && ::access(path.constData(), F_OK) == 0; }

QString homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (exists(home))
        return QFile::decodeName(home);
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    return {};
}

// The office's own rule: $XDG_CONFIG_HOME when set and present, else ~/.config.
QString configFolder()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (exists(xdg))
        return QFile::decodeName(xdg);
    const QString home = homeFolder();
    const QString config = home + QStringLiteral("/.config");
    return QFileInfo(config).isDir() ? config : home;
}

} // namespace

QString UserOffice::defaultProfileUrl()
{
    QString url = QUrl::fromLocalFile(configFolder() + QStringLiteral("/libreoffice/4")).toString(QUrl::FullyEncoded);
    return url;
}

QString UserOffice::singleInstancePipe() { return singleInstancePipeFor(defaultProfileUrl()); }

QString UserOffice::singleInstancePipeFor(const QString& url)
{
    const QByteArray utf16le(reinterpret_cast<const char*>(url.utf16()), url.size() * 2);
    const QByteArray digest = QCryptographicHash::hash(utf16le, QCryptographicHash::Md5);
    // Each byte in hex without leading zeros, as the office writes it.
    QString hash;
    for (const char byte : digest)
        hash += QString::number(static_cast<unsigned char>(byte), 16);
    return QStringLiteral("/tmp/OSL_PIPE_%1_SingleOfficeIPC_%2").arg(::geteuid()).arg(hash);
}

bool UserOffice::isRunning() { return answers(singleInstancePipe()); }

bool UserOffice::answers(const QString& pipePath)
{
    const QByteArray path = QFile::encodeName(pipePath);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    sockaddr_un address {};
    if (path.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting is all; nothing is sent. The office greets every caller first: take that
    // greeting before hanging up, so its write never meets a closed connection. It then reads
    // the end of the stream and goes on waiting for the next caller.
    const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (live) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 500) > 0 && (p.revents & POLLIN)) {
            char greeting[64];
            [[maybe_unused]] const auto n = ::recv(fd, greeting, sizeof(greeting), MSG_DONTWAIT);
        }
    }
    ::close(fd);
    return live;
}
