// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/registry/RegistryLocation.h"

#include <QStandardPaths>

// Joins Qt's writable generic config location, which follows XDG_CONFIG_HOME, with the fixed
// relative name of the HKEY_CURRENT_USER file.
QString RegistryLocation::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/registry/HKEY_CURRENT_USER.ini");
}
