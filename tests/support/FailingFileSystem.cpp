// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FailingFileSystem.h"

namespace {

// Builds the error a rule throws. The four known numbers use their named factories; any other
// number gets an "Injected failure" description that carries the number.
RunTimeError errorFor(int number)
{
    switch (number) {
    case ErrorNumber::FileNotFound:
        return RunTimeError::fileNotFound();
    case ErrorNumber::PermissionDenied:
        return RunTimeError::permissionDenied();
    case ErrorNumber::PathFileAccessError:
        return RunTimeError::pathFileAccessError();
    case ErrorNumber::PathNotFound:
        return RunTimeError::pathNotFound();
    default:
        return RunTimeError(number, QStringLiteral("Injected failure %1").arg(number));
    }
}

} // namespace

void FailingFileSystem::failOn(Op op, const QString& path, int errorNumber, int times)
{
    // Rules stay in the order they were added and are never removed. A rule whose count reaches
    // zero just stops matching.
    m_rules.append({op, path, errorNumber, times});
}

int FailingFileSystem::callCount(Op op, const QString& path) const
{
    // Counts every logged call, including calls that then raised an injected error.
    int n = 0;
    for (const Call& c : m_calls) {
        if (c.op == op && c.path == path)
            ++n;
    }
    return n;
}

void FailingFileSystem::check(Op op, const QString& path)
{
    // The call is logged before any rule is checked, so failed calls are counted too.
    m_calls.append({op, path});
    // The first live rule that matches both op and path throws. Later rules for the same pair take
    // over once it runs out; for example, a two-time rule followed by an unlimited one fails calls
    // 1 and 2 with the first error and every later call with the second.
    for (Rule& rule : m_rules) {
        if (rule.op != op || rule.path != path || rule.times == 0)
            continue;
        // A negative count is never decreased, so that rule fails every matching call.
        if (rule.times > 0)
            --rule.times;
        throw errorFor(rule.errorNumber);
    }
}

// Each forwarding method checks the rules first. It reaches the inner file system only when no
// rule threw.
int FailingFileSystem::attributes(const QString& path)
{
    check(Op::Attributes, path);
    return m_inner.attributes(path);
}

QDateTime FailingFileSystem::lastModified(const QString& path)
{
    check(Op::LastModified, path);
    return m_inner.lastModified(path);
}

void FailingFileSystem::deleteFile(const QString& path)
{
    check(Op::DeleteFile, path);
    m_inner.deleteFile(path);
}

void FailingFileSystem::forceDeleteFile(const QString& path)
{
    check(Op::ForceDeleteFile, path);
    m_inner.forceDeleteFile(path);
}

QStringList FailingFileSystem::listDirectory(const QString& folderAndPattern, int attributeMask)
{
    check(Op::ListDirectory, folderAndPattern);
    return m_inner.listDirectory(folderAndPattern, attributeMask);
}

bool FailingFileSystem::canOpen(const QString& path)
{
    check(Op::CanOpen, path);
    return m_inner.canOpen(path);
}

FolderInfo FailingFileSystem::getFolder(const QString& path)
{
    check(Op::GetFolder, path);
    return m_inner.getFolder(path);
}

QStringList FailingFileSystem::subFolderNames(const QString& path)
{
    check(Op::SubFolderNames, path);
    return m_inner.subFolderNames(path);
}

bool FailingFileSystem::canCreateFilesIn(const QString& folder)
{
    // Here an injected error is caught and turned into a plain false result.
    try {
        check(Op::CanCreateFilesIn, folder);
    } catch (const RunTimeError&) {
        return false;
    }
    return m_inner.canCreateFilesIn(folder);
}

std::optional<::FolderIdentity> FailingFileSystem::folderIdentity(const QString& path)
{
    try {
        check(Op::FolderIdentity, path);
    } catch (const RunTimeError&) {
        return std::nullopt;
    }
    return m_inner.folderIdentity(path);
}
