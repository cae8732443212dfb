// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/DropTranslation.h"

#include "platform/Ansi.h"
#include "platform/HostPath.h"

#include <QMimeData>
#include <QUrl>

// The host path a dropped file URL names, read from its bytes: toLocalFile() would show a byte
// that is not UTF-8 as U+FFFD, a valid character that names another file, where the ANSI code
// page shows "?", which names nothing.
namespace {
QByteArray hostBytesOf(const QUrl& url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

// A "\" in a host name would read as a separator in Windows path text and name another file;
// it shows as "?", which names nothing, as an undecodable byte does.
QString hostPathOf(const QUrl& url)
{
    if (!url.host().isEmpty())
        return url.toLocalFile(); // a network share, which names nothing here anyway
    QString path = Ansi::decode(hostBytesOf(url));
    path.replace(u'\\', u'?');
    return path;
}

HostPath::Inexpressible inexpressible(const QUrl& url)
{
    if (!url.host().isEmpty())
        return HostPath::Inexpressible::No;
    return HostPath::inexpressible(hostBytesOf(url));
}
} // namespace

DropData dropDataOf(const QMimeData* mime)
{
    DropData data;
    if (!mime || !mime->hasUrls())
        return data;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        QString host = hostPathOf(url);
        // A folder dragged from a file manager may come with a trailing slash; the shell's file
        // list names folders without one.
        while (host.size() > 1 && host.endsWith(u'/'))
            host.chop(1);
        data.files.append(HostPath::fromHost(host));
        switch (inexpressible(url)) {
        case HostPath::Inexpressible::NotText:
            data.unreadableNames.append(data.files.last());
            break;
        case HostPath::Inexpressible::Backslash:
            data.backslashNames.append(data.files.last());
            break;
        case HostPath::Inexpressible::No:
            break;
        }
    }
    data.hasFiles = !data.files.isEmpty();
    return data;
}
