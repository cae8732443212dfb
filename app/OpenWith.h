// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"

#include <QStringList>
#include <QTextStream>

// Paths given when the window starts, which is what a file manager's "Open With" passes: the
// drop of the same paths on the list, in the same order. A path that is missing or cannot be
// read is left out with one line on err.
DropData OpenWithDrop(const QStringList& paths, QTextStream& err);

// Drops the paths of the command line (after the program's name; a "--" that ends the options
// is not a path) on the list of the window whose events are given.
void OpenWith(Form1Events& window, const QStringList& arguments, QTextStream& err);
