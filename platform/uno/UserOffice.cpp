// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/UserOffice.h"

#include "platform/uno/SocketProbe.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace {

bool exists(const QByteArray& path)
{
    // An empty value counts as absent, so an unset variable and one set to nothing are treated
    // alike; F_OK only asks whether the path exists.
    return !path.isEmpty() && ::access(path.constData(), F_OK) == 0;
}

QString homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    // HOME is used only when it names an existing path; otherwise the password database entry of
    // the effective user gives the home, and neither gives an empty string.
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
    // When ~/.config is not a directory, the home folder itself becomes the base of the profile
    // path.
    return QFileInfo(config).isDir() ? config : home;
}

} // namespace

QString UserOffice::defaultProfileUrl()
{
    QString url =
        QUrl::fromLocalFile(configFolder() + QStringLiteral("/libreoffice/4")).toString(QUrl::FullyEncoded);
    return url;
}

QString UserOffice::singleInstancePipe()
{
    return singleInstancePipeFor(defaultProfileUrl());
}

QString UserOffice::singleInstancePipeFor(const QString& url)
{
    // The digest covers the URL's UTF-16 code units as QString stores them, two bytes per unit.
    const QByteArray utf16le(reinterpret_cast<const char*>(url.utf16()), url.size() * 2);
    const QByteArray digest = QCryptographicHash::hash(utf16le, QCryptographicHash::Md5);
    // Each byte in hex without leading zeros, as the office writes it.
    QString hash;
    // Without zero padding, a byte 0x0A adds "a" rather than "0a", so the hash can be shorter than
    // 32 characters.
    for (const char byte : digest)
        hash += QString::number(static_cast<unsigned char>(byte), 16);
    // The effective user id is part of the name, so each user has a pipe of their own.
    return QStringLiteral("/tmp/OSL_PIPE_%1_SingleOfficeIPC_%2").arg(::geteuid()).arg(hash);
}

bool UserOffice::isRunning()
{
    return answers(singleInstancePipe());
}

bool UserOffice::answers(const QString& pipePath)
{
    return SocketProbe::answers(pipePath, SocketProbe::Greeting::Take);
}
