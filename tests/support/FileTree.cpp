// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

QString FileTree::host(const QString& relative) const
{
    // An empty relative path gives the root itself, without a trailing slash.
    return relative.isEmpty() ? m_env.root() : m_env.root() + u'/' + relative;
}

QString FileTree::win(const QString& relative) const
{
    return TestEnvironment::windowsPath(host(relative));
}

QString FileTree::dir(const QString& relative) const
{
    return m_env.mkdir(relative);
}

QString FileTree::file(const QString& relative, const QByteArray& content) const
{
    return m_env.writeFile(relative, content);
}

void FileTree::setDosAttrib(const QString& relative, const QByteArray& value) const
{
    const QByteArray path = QFile::encodeName(host(relative));
    // Flags 0 creates the attribute or replaces an existing value; ASSERT_EQ only returns from
    // this function, so the calling test goes on after a failure.
    const int rc = ::setxattr(path.constData(), "user.DOSATTRIB", value.constData(), size_t(value.size()), 0);
    ASSERT_EQ(rc, 0) << "setxattr " << path.constData() << ": " << std::strerror(errno)
                     << " (the temporary folder's file system must keep user extended attributes)";
}

void FileTree::symlink(const QString& relative, const QString& target) const
{
    const QByteArray link = QFile::encodeName(host(relative));
    // The target text is stored as given, not joined to the root; a relative target resolves
    // against the link's own folder.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), link.constData()), 0) << std::strerror(errno);
}

void FileTree::chmod(const QString& relative, unsigned mode) const
{
    ASSERT_EQ(::chmod(QFile::encodeName(host(relative)).constData(), mode), 0) << std::strerror(errno);
}

QString runUnprivileged(const std::function<QString()>& body)
{
    // Not root: permission bits already apply, so body runs here, in this process.
    if (::geteuid() != 0)
        return body();
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("<pipe failed>");
    // body runs in the child, so only the text it returns comes back; its other effects stay in
    // the child's memory.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Root stays the owner of the tree but loses the right to override permission bits,
        // so a folder without read permission refuses its listing as it would for anyone.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of the header uses two data blocks; both override capabilities are numbered
        // below 32, so both sit in the first block.
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            ::_exit(3);
        const unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        // Only the effective set loses the two overrides; every other capability stays.
        data[0].effective &= ~overrides;
        if (::syscall(SYS_capset, &header, data) != 0)
            ::_exit(4);
        const QByteArray out = body().toUtf8();
        qsizetype written = 0;
        // A pipe write may take fewer bytes than asked, so it loops until all is written or a
        // write fails.
        while (written < out.size()) {
            const ssize_t n = ::write(fds[1], out.constData() + written, size_t(out.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent closed its write end above, so the read loop ends at end of file once the child
    // exits; reading before waitpid keeps a child with a large result from blocking on a full
    // pipe.
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The raw wait status is shown, so an exit code of 3 appears as 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child failed with status %1>").arg(status);
    return QString::fromUtf8(out);
}
