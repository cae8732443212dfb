#pragma once

#include "platform/Controls.h"

#include <QStringList>
#include <QTextStream>

// Paths given when the window starts, which is what a file manager's "Open With" passes: the
// drop of the same paths on the list, in the same order. A path that is missing or cannot be
// read is left out with one line on err.
DropData OpenWithDrop(const QStringList& paths, QTextStream& err);
