#include "platform/qt/QtShell.h"

#include "platform/Ansi.h"
#include "platform/HostPath.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

QString QtShell::specialFolderPath(int folderId)
{
    if (folderId != SpecialFolder::Desktop)
        return {};
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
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
