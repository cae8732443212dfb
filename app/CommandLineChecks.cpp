// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CommandLineChecks.h"

#include "app/CommandLineOptions.h"
#include "app/CommandLineText.h"

#include "common/SpecialFolders.h"
#include "common/Trap.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

bool CommandLineChecks::exists(const QString& hostPath)
{
    const QString text = HostPath::fromHost(hostPath);
    // A path counts as present if it opens as a file or has a folder identity, so a folder that
    // cannot be opened as a file still passes.
    return m_fs.canOpen(text) || m_fs.folderIdentity(text).has_value();
}

bool CommandLineChecks::isFolder(const QString& hostPath)
{
    return m_fs.folderIdentity(HostPath::fromHost(hostPath)).has_value();
}

bool CommandLineChecks::canSaveIn(const QString& hostFolder)
{
    return m_fs.canCreateFilesIn(HostPath::fromHost(hostFolder));
}

std::optional<QString> CommandLineChecks::usageError(const ExportRequest& r, Shell& shell,
                                                     QString& folderText)
{
    using CommandLineText::shown;
    for (const QString& path : r.paths) {
        // Paths whose names Windows path text cannot hold are not checked here;
        // CommandLineList::fill names each one and counts it as not taken.
        if (CommandLineText::inexpressibleReason(path).isEmpty() && !exists(path))
            return QStringLiteral("%1: no such file or folder").arg(shown(path));
    }
    // Cleared first, so that with --beside the caller gets it empty.
    folderText.clear();
    if (r.beside)
        return std::nullopt;
    QString host = r.folder;
    if (host.isEmpty()) {
        // The folder the window's box holds on its first start.
        ignoringErrors([&] { folderText = DesktopFolder(shell); });
        // If reading the desktop folder fails, folderText stays empty, toHost gives nothing, and
        // the empty host leads to the error below.
        host = HostPath::toHost(folderText).value_or(QString());
        if (host.isEmpty() || !isFolder(host))
            return QStringLiteral("there is no desktop folder to save to; give --to FOLDER or --beside");
    } else {
        if (!isFolder(host))
            return QStringLiteral("%1: the output folder does not exist").arg(shown(host));
        folderText = HostPath::fromHost(host);
    }
    // Both the desktop folder and a --to folder must allow new files.
    if (!canSaveIn(host))
        return QStringLiteral("%1: the output folder cannot be written to").arg(shown(host));
    return std::nullopt;
}
