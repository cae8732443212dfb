#include "platform/registry/RegistryLocation.h"

#include <QStandardPaths>

QString RegistryLocation::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/registry/HKEY_CURRENT_USER.ini");
}
