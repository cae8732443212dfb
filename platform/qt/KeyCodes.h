// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The Windows virtual-key code of a Qt key, 0 when it has none.
int windowsKeyCode(int qtKey);
