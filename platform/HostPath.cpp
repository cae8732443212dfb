// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/HostPath.h"

#include "platform/Ansi.h"

#include <QFileInfo>

namespace HostPath {

std::optional<QString> toHost(const QString& windowsPath)
{
    // Win32 takes "/" as a separator too, and a path rooted without a drive is on the current
    // drive, which is C: here; so a host path typed or pasted by the user names what it says.
    QString path = windowsPath;
    path.replace(u'/', u'\\');
    if (path.startsWith(QStringLiteral("\\\\")))
        return std::nullopt; // a network (or device) path
    if (path.startsWith(u'\\'))
        path.prepend(QStringLiteral("C:"));
    if (path.size() < 2 || path.at(1) != u':' || path.at(0).toUpper() != u'C')
        return std::nullopt;
    QString rest = path.mid(2);
    if (!rest.isEmpty() && rest.at(0) != u'\\')
        return std::nullopt; // "C:relative" names a drive-relative path; nothing here
    rest.replace(u'\\', u'/');
    if (rest.isEmpty())
        rest = QStringLiteral("/");
    return rest;
}

QString fromHost(const QString& hostPath)
{
    QString rest = hostPath;
    rest.replace(u'/', u'\\');
    if (!rest.startsWith(u'\\'))
        rest.prepend(u'\\');
    return QStringLiteral("C:") + rest;
}

Inexpressible inexpressible(const QByteArray& hostBytes)
{
    if (hostBytes.contains('\\'))
        return Inexpressible::Backslash;
    if (Ansi::encode(Ansi::decode(hostBytes)) != hostBytes)
        return Inexpressible::NotText;
    return Inexpressible::No;
}

namespace {
constexpr QChar kReplacement(0xFFFD);
}

Inexpressible inexpressibleDecoded(const QString& hostPath)
{
    if (hostPath.contains(u'\\'))
        return Inexpressible::Backslash;
    if (hostPath.contains(kReplacement) && !QFileInfo::exists(hostPath))
        return Inexpressible::NotText;
    return Inexpressible::No;
}

QString fromDecodedHost(const QString& hostPath)
{
    QString path = hostPath;
    path.replace(u'\\', u'?');
    if (path.contains(kReplacement) && !QFileInfo::exists(hostPath))
        path.replace(kReplacement, u'?');
    return fromHost(path);
}

} // namespace HostPath
