// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CommandLineList.h"

#include "app/CommandLineChecks.h"
#include "app/CommandLineOptions.h"
#include "app/CommandLineText.h"

#include "common/Trap.h"
#include "filelist/AddFolder.h"
#include "filelist/FolderScan.h"
#include "platform/Controls.h"
#include "platform/HostPath.h"

#include <QFileInfo>
#include <QHash>

using CommandLineText::shown;
using CommandLineText::writeLine;

namespace {

// Why the folder search passed over a file or folder, in the user's terms.
QString passedOverReason(const QString& path, AddFolder::PassedOver why, const QString& detail)
{
    // Each kind of passing over maps to its own reason text; the name and length cases say the
    // folder was not searched.
    switch (why) {
    case AddFolder::PassedOver::NameNotFollowed:
        return QStringLiteral("not searched: the folder search does not follow a folder whose name holds a "
                              "control character, \"?\", \"\\\" or bytes that are not UTF-8 text");
    case AddFolder::PassedOver::NameTooLong:
        return QStringLiteral("not searched: its name is too long for the folder search (%1 characters or "
                              "more)")
            .arg(AddFolder::kMaxPathLength);
    case AddFolder::PassedOver::FolderNotListed:
        return QStringLiteral("not searched: the folder cannot be listed (%1)").arg(detail);
    case AddFolder::PassedOver::FileNotOpened:
        // A "?" in the path is taken as the sign of a name the program could not carry over, so
        // that case gets its own reason.
        return path.contains(u'?') ? QStringLiteral("its name holds \"\\\" or bytes that are not UTF-8 text, "
                                                    "so it cannot be opened here")
                                   : QStringLiteral("it cannot be opened");
    }
    // Empty for a value no case names.
    return {};
}

} // namespace

namespace CommandLineList {

int fill(const ExportRequest& r, FileSystem& fs, Ui& console, ErrorReporter& reporter, ListViewControl& list)
{
    int notTaken = 0;
    CommandLineChecks checks(fs);
    AddFolder addFolder(fs, console, reporter);
    // Every item the search passes over counts as not taken and gets a "skipped" line, shown as a
    // host path when one can be made from it, else as the search gave it.
    addFolder.setPassedOverHandler(
        [&](const QString& path, AddFolder::PassedOver why, const QString& detail) {
            ++notTaken;
            writeLine(console, QStringLiteral("skipped ") + shown(HostPath::toHost(path).value_or(path)) +
                                   QStringLiteral(": ") + passedOverReason(path, why, detail));
        });
    // One trap serves every folder given, its reports under the folder scan's location.
    Trap trap(reporter, FolderScan::kLocation);
    // E.g. the extension "xls*" makes the pattern "*.xls*".
    const QString pattern = QStringLiteral("*.") + r.extension;
    for (const QString& path : r.paths) {
        // A name that Windows path text cannot hold would name another file: named, not taken.
        if (const QString why = CommandLineText::inexpressibleReason(path); !why.isEmpty()) {
            ++notTaken;
            writeLine(console, QStringLiteral("error: ") + shown(path) + QStringLiteral(": ") + why);
            continue;
        }
        const QString text = HostPath::fromHost(path);
        // Anything that is not a folder is listed as a file; usageError already refused the
        // missing paths it could check.
        if (!checks.isFolder(path)) {
            list.add(text);
            continue;
        }
        // The tree root gets a trailing backslash: "C:\Data" becomes "C:\Data\", while "C:\" stays
        // as it is.
        addFolder.addFilesOfTree({text.endsWith(u'\\') ? text : text + u'\\'}, pattern, &trap,
                                 [&](const QString& file) { list.add(file); });
    }
    return notTaken;
}

int takeOffUnwritableFolders(FileSystem& fs, Ui& console, ListViewControl& list)
{
    CommandLineChecks checks(fs);
    // Folder writability is cached, so each distinct folder is checked once, however many
    // workbooks it holds.
    QHash<QString, bool> writable;
    QList<int> refused;
    for (int i = 1; i <= list.count(); ++i) {
        const QString workbook = HostPath::toHost(list.itemText(i)).value_or(QString());
        const QString folder = QFileInfo(workbook).absolutePath();
        if (!writable.contains(folder))
            writable.insert(folder, checks.canSaveIn(folder));
        if (writable.value(folder))
            continue;
        // Prepending keeps the refused positions in descending order, so removing them one by one
        // leaves the later ones valid; e.g. 2 and 5 are removed as 5, then 2.
        refused.prepend(i);
        writeLine(console,
                  QStringLiteral("error: ") + shown(workbook) +
                      QStringLiteral(": its folder cannot be written to, so its PDFs cannot be saved "
                                     "beside it"));
    }
    for (const int i : std::as_const(refused))
        list.remove(i);
    return int(refused.size());
}

} // namespace CommandLineList
