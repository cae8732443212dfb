// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtDialogs.h"

#include "platform/Ansi.h"
#include "platform/HostPath.h"
#include "platform/RunTimeError.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withoutTrailingBackslash(QString path)
{
    // "C:\" keeps its backslash: without it the text would name the drive's current folder.
    while (path.endsWith(u'\\') && !(path.size() == 3 && path.at(1) == u':'))
        path.chop(1);
    return path;
}

// The desktop folder, or the home folder on a system that has no desktop folder.
QString desktopOrHome()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

} // namespace

QStringList QtOpenFileDialog::nameFilters(const QString& filter)
{
    QStringList filters;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        // The toolkit takes the patterns from the parentheses of the description.
        if (description.contains(u'(' + patterns + u')'))
            filters.append(description);
        else
            filters.append(description + QStringLiteral(" (") + patterns + u')');
    }
    return filters;
}

QString QtOpenFileDialog::fileNameText(const QStringList& hostPaths)
{
    if (hostPaths.isEmpty())
        return {};
    QStringList paths;
    for (const QString& host : hostPaths)
        paths.append(Ansi::roundTrip(HostPath::fromDecodedHost(host)));
    if (paths.size() == 1)
        return paths.first();
    const QString& first = paths.first();
    QString text = withoutTrailingBackslash(first.left(first.lastIndexOf(u'\\') + 1));
    for (const QString& path : paths) {
        text.append(QChar(u'\0'));
        text.append(path.mid(path.lastIndexOf(u'\\') + 1));
    }
    return text;
}

QString QtOpenFileDialog::showOpen(const OpenFileDialogSettings& settings)
{
    QFileDialog dialog(QApplication::activeWindow(), settings.dialogTitle);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = nameFilters(settings.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString text = fileNameText(dialog.selectedFiles());
    if (text.size() > settings.maxFileSize)
        throw RunTimeError::fileNameBufferTooSmall();
    return text;
}

QString QtFolderDialog::answerFor(const QString& hostFolder)
{
    return Ansi::roundTrip(withoutTrailingBackslash(HostPath::fromDecodedHost(hostFolder)));
}

QString QtFolderDialog::browseForFolder(const QString& prompt, const QString& startFolder)
{
    QFileDialog dialog(QApplication::activeWindow(), prompt);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The start folder is handed over in its ANSI form too, so a folder whose name the code page
    // cannot carry is not found, and nothing is preselected.
    const std::optional<QString> start = HostPath::toHost(Ansi::roundTrip(startFolder));
    if (start && !startFolder.isEmpty() && QFileInfo(*start).isDir()) {
        const QString folder = QFileInfo(*start).absoluteFilePath();
        if (folder == u'/')
            dialog.setDirectory(folder);
        else
            dialog.selectFile(folder);
    } else {
        // The shell's folder tree starts at the desktop; left alone, the toolkit would start in
        // the program's working folder, which means nothing to the user.
        dialog.setDirectory(desktopOrHome());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return answerFor(dialog.selectedFiles().first());
}
