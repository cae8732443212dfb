// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/OpenWith.h"

#include "app/CommandLineExport.h"
#include "app/CommandLineText.h"
#include "platform/HostPath.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

// OpenWithDrop turns command-line paths into one drop on the list and reports each path it skips
// as a single line on err. Each path is checked in turn: first whether Windows path text can hold
// it, then whether it exists, then whether it can be read. A folder also needs search permission.
// Paths that pass are kept in their given order as host-converted entries, and hasFiles records
// whether any survived.
DropData OpenWithDrop(const QStringList& paths, QTextStream& err)
{
    DropData data;
    for (const QString& argument : paths) {
        const QString host = CommandLineText::hostPathOf(argument);
        const QByteArray encoded = QFile::encodeName(host);
        // A name that Windows path text cannot hold would name another file.
        QString problem = CommandLineText::inexpressibleReason(host);
        // The checks stop at the first problem found, so the report names only that problem.
        if (problem.isEmpty() && !QFileInfo::exists(host))
            problem = QStringLiteral("no such file or folder");
        else if (problem.isEmpty() &&
                 ::access(encoded.constData(), QFileInfo(host).isDir() ? R_OK | X_OK : R_OK) != 0)
            problem = QStringLiteral("permission denied");
        if (!problem.isEmpty()) {
            err << CommandLineExport::kPrefix << "skipped " << CommandLineText::shown(argument) << ": "
                << problem << '\n';
            continue;
        }
        // Only the checked host path is stored, converted back with HostPath::fromHost.
        data.files.append(HostPath::fromHost(host));
    }
    err.flush();
    data.hasFiles = !data.files.isEmpty();
    return data;
}

void OpenWith(Form1Events& window, const QStringList& arguments, QTextStream& err)
{
    QStringList paths = arguments;
    // Only the first "--" is removed. A later one is treated as a path.
    paths.removeOne(QStringLiteral("--"));
    if (paths.isEmpty())
        return;
    const DropData data = OpenWithDrop(paths, err);
    // When every path was skipped, no drop reaches the window.
    if (data.hasFiles)
        window.oleDragDrop(data);
}
