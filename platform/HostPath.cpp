#include "platform/HostPath.h"

#include <QFileInfo>

namespace HostPath {

std::optional<QString> toHost(const QString& windowsPath)
{
    if (windowsPath.size() < 2 || windowsPath.at(1) != u':' || windowsPath.at(0).toUpper() != u'C')
        return std::nullopt;
    QString rest = windowsPath.mid(2);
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

QString fromDecodedHost(const QString& hostPath)
{
    constexpr QChar kReplacement(0xFFFD);
    if (!hostPath.contains(kReplacement) || QFileInfo::exists(hostPath))
        return fromHost(hostPath);
    QString path = hostPath;
    path.replace(kReplacement, u'?');
    return fromHost(path);
}

} // namespace HostPath
