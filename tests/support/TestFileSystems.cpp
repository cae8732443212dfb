// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestFileSystems.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<QByteArray> TestFileSystems::inSmallFileSystem(const QString& folder,
                                                             const std::function<QByteArray()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(fds[0]);
        // The first byte tells the parent the outcome: 0x01 means the mount failed, and 0x02 is
        // followed by the bytes work returned.
        QByteArray answer = "\x01";
        // Making / recursively private in the new namespace keeps the tmpfs mount from propagating
        // back to the parent's mounts.
        if (::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0)
            answer = "\x02" + work();
        // _exit skips the atexit handlers and static destructors the child inherited from the
        // parent.
        [[maybe_unused]] const auto written = ::write(fds[1], answer.constData(), size_t(answer.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buffer[512];
    // The loop reads until end of file, which comes when the child exits. The parent closed its
    // own write end first; otherwise read would never see end of file.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    // An empty answer, as when the child died before writing, or a 0x01 answer gives nothing.
    if (!answer.startsWith('\x02'))
        return std::nullopt;
    return answer.mid(1);
}

QStringList TestFileSystems::filesHolding(const QString& folder, const QStringList& secrets, bool& sawProfile)
{
    // Each secret is matched both as UTF-8 and as UTF-16 in host byte order. For example, "ab" is
    // 61 62 in UTF-8 and 61 00 62 00 on a little-endian host.
    QList<QByteArray> forms;
    for (const QString& secret : secrets) {
        forms.append(secret.toUtf8());
        forms.append(QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2));
    }
    sawProfile = false;
    QStringList holding;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile f(file);
        // Files that cannot be opened are skipped, so they are neither searched nor listed.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The profile flag is set for any readable file with that name, even one holding no
        // secret.
        sawProfile = sawProfile || file.endsWith(QStringLiteral("/registrymodifications.xcu"));
        const QByteArray content = f.readAll();
        for (const QByteArray& form : std::as_const(forms)) {
            // The break lists a file once, even when it holds several forms.
            if (content.contains(form)) {
                holding.append(file);
                break;
            }
        }
    }
    return holding;
}
