// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/JobFolders.h"

#include "platform/uno/EngineProfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <unistd.h>

namespace JobFolders {

// The start time is read from /proc/<pid>/stat, and nullopt means no such process or an unparsable
// field. Together with the pid, it tells a running owner from a later process that reused its pid.
std::optional<quint64> startTimeOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name may hold anything, spaces and parentheses too: the fields after it
    // start after its last ")"; the start time is the 22nd field, the 20th after the name.
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // nameEnd + 2 skips the ")" and the space after it, so index 0 is the state field and index 19
    // the start time.
    const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
    constexpr qsizetype kStartTime = 19;
    bool ok = false;
    const quint64 start = fields.value(kStartTime).toULongLong(&ok);
    return ok ? std::optional<quint64>(start) : std::nullopt;
}

QString create()
{
    const std::optional<quint64> start = startTimeOf(::getpid());
    // The name is the prefix, pid, start time and eight random hex digits. For example, pid 4242
    // started at tick 98765 with random 0x1a2b gives prefix4242-98765-00001a2b.
    const QString folder = QDir::tempPath() + u'/' + kPrefix +
                           QStringLiteral("%1-%2-%3")
                               .arg(::getpid())
                               .arg(start.value_or(0))
                               .arg(QRandomGenerator::system()->generate(), 8, 16, QChar(u'0'));
    // An existing folder of another user, or one that cannot be made private, gives an empty name.
    if (!QDir().mkpath(folder) || !ownedPrivateFolder(folder))
        return {};
    return folder;
}

void removeOrphans()
{
    // The pattern is anchored, so the whole name must match, and the two captures are the pid and
    // the start time.
    static const QRegularExpression owned(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kPrefix) + QStringLiteral("([0-9]+)-([0-9]+)-[0-9a-f]+")));
    const QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList({kPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = owned.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const pid_t pid = static_cast<pid_t>(match.captured(1).toLong(&ok));
        if (!ok || pid <= 0)
            continue;
        const std::optional<quint64> start = startTimeOf(pid);
        // A folder is kept only while a process with its pid runs with the recorded start time. A
        // pid reused by another process has another start time, so its folder is removed.
        if (start && *start == match.captured(2).toULongLong())
            continue; // its owner still runs
        const QString folder = temp.filePath(name);
        // Only folders that are this user's own and private are removed recursively.
        if (ownedPrivateFolder(folder))
            QDir(folder).removeRecursively();
    }
}

} // namespace JobFolders
