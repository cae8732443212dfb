// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Where this user's registry is kept. The registry file and the printer's turn beside it both
// start from here, so that neither needs the other to find it.
namespace RegistryLocation {

// $XDG_CONFIG_HOME/registry/HKEY_CURRENT_USER.ini (~/.config when unset).
QString defaultFilePath();

} // namespace RegistryLocation
