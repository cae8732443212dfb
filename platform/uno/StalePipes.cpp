// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/StalePipes.h"

#include "platform/uno/SocketProbe.h"
#include "platform/uno/UserOffice.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

void StalePipes::removeDeadEnginePipes()
{
    const QDir tmp(QStringLiteral("/tmp"));
    // The effective user id in the name limits the match to this user's engine pipes.
    const QString pattern = QStringLiteral("OSL_PIPE_%1_orvelle_*").arg(::geteuid());
    const auto now = std::chrono::system_clock::now();
    // QDir::System is what lists sockets; QDir::Files alone would skip them.
    for (const QString& name : tmp.entryList({pattern}, QDir::System | QDir::Files)) {
        const QString path = tmp.filePath(name);
        struct stat st
        {
        };
        // The same checks as the probe, here used to skip quietly: only this user's sockets are
        // considered.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // A pipe modified less than a minute ago is kept even if nothing answers on it yet.
        if (now - std::chrono::system_clock::from_time_t(st.st_mtime) < std::chrono::minutes(1))
            continue;
        // A live engine's own greeting is not waited for.
        if (SocketProbe::probe(path, SocketProbe::Greeting::Skip) == SocketProbe::Result::Dead)
            ::unlink(QFile::encodeName(path).constData());
    }
}

void StalePipes::removeDeadInstancePipe(const QString& profileDir)
{
    // The pipe name is derived from the profile folder's encoded file URL.
    const QString instancePipe =
        UserOffice::singleInstancePipeFor(QString::fromUtf8(QUrl::fromLocalFile(profileDir).toEncoded()));
    struct stat st
    {
    };
    // Unlike the sweep above, any answer other than Live removes it, once the file exists and
    // belongs to this user; the greeting is taken.
    if (::lstat(QFile::encodeName(instancePipe).constData(), &st) == 0 && st.st_uid == ::geteuid() &&
        !SocketProbe::answers(instancePipe, SocketProbe::Greeting::Take))
        ::unlink(QFile::encodeName(instancePipe).constData());
}
