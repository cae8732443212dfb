// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"

class QMimeData;

// Windows path text of the files a drop carries (local files only), in the order given.
DropData dropDataOf(const QMimeData* mime);
