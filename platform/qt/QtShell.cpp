// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtShell.h"

#include "platform/Ansi.h"
#include "platform/HostPath.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

QString QtShell::specialFolderPath(int folderId)
{
    if (folderId != SpecialFolder::Desktop)
        return {};
    // A desktop folder always exists where the program comes from; here a fresh account may
    // have none yet, and a folder that does not exist is no place to save to, so the home
    // folder stands in for it.
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir())
        desktop = QDir::homePath();
    if (desktop.isEmpty())
        return {};
    // The shell hands the path over in its ANSI form.
    QString path = Ansi::roundTrip(HostPath::fromDecodedHost(desktop));
    if (path.endsWith(u'\\') && path.size() > 3)
        path.chop(1);
    return path;
}

void QtShell::open(const QString& target)
{
    QString text = target;
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    const std::optional<QString> host = HostPath::toHost(text);
    if (!host)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(*host));
}
