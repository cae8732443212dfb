// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestEnvironment.h"

#include "platform/HostPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const kVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_CONFIG_DIRS", "HOME",          "TMPDIR"};
}

TestEnvironment::TestEnvironment()
{
    const QString base = m_dir.path();
    for (const char* name : kVariables) {
        // Each variable's old value is saved before it is overwritten. An unset variable gives a
        // null array, which the destructor uses to unset it again instead of setting it empty.
        // Each variable then points at its own folder under env, named by the lowercased variable;
        // for example, HOME becomes <temp>/env/home.
        m_saved.append({name, qgetenv(name)});
        const QString sub = QString::fromLatin1(name).toLower();
        QDir().mkpath(base + QStringLiteral("/env/") + sub);
        qputenv(name, QFile::encodeName(base + QStringLiteral("/env/") + sub));
    }
    QDir().mkpath(root());
}

TestEnvironment::~TestEnvironment()
{
    // Raw entries are removed in reverse order of creation, so a file or subfolder goes before the
    // folder that holds it, since rmdir fails on a non-empty folder. The temporary directory
    // member then removes the rest once this body has run.
    for (auto it = m_raw.crbegin(); it != m_raw.crend(); ++it) {
        if (it->second)
            ::rmdir(it->first.constData());
        else
            ::unlink(it->first.constData());
    }
    for (const auto& [name, value] : m_saved) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

QString TestEnvironment::root() const
{
    return m_dir.path() + QStringLiteral("/files");
}

QString TestEnvironment::mkdir(const QString& relative) const
{
    // mkpath creates any missing intermediate folders, and the path is returned even if creation
    // failed.
    const QString path = root() + u'/' + relative;
    QDir().mkpath(path);
    return path;
}

QString TestEnvironment::writeFile(const QString& relative, const QByteArray& content) const
{
    const QString path = root() + u'/' + relative;
    // The parent folder is created first so that nested relative paths work. If open fails,
    // nothing is written, but the path is still returned.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

QString TestEnvironment::windowsPath(const QString& hostPath)
{
    return HostPath::fromHost(hostPath);
}

void TestEnvironment::writeRawFile(const QByteArray& relative, const QByteArray& content)
{
    // Only the root goes through encodeName; the relative bytes are appended unchanged, so a name
    // that is not UTF-8 reaches the kernel as given.
    const QByteArray path = QFile::encodeName(root()) + '/' + relative;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    // The path is recorded only once open has succeeded, so the destructor unlinks only paths this
    // call opened.
    m_raw.append({path, false});
    [[maybe_unused]] const ssize_t written = ::write(fd, content.constData(), size_t(content.size()));
    ::close(fd);
}

void TestEnvironment::mkdirRaw(const QByteArray& relative)
{
    const QByteArray path = QFile::encodeName(root()) + '/' + relative;
    // A folder is recorded only when mkdir created it, so an existing folder is never removed by
    // the destructor.
    if (::mkdir(path.constData(), 0755) == 0)
        m_raw.append({path, true});
}
