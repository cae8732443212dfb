// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>

// The window's own pictures, drawn here so that the program ships no foreign artwork.
namespace Pictures {

// A 32 x 32 blue arrow pointing up or down, for the move buttons.
QPixmap arrow(bool up);
// The application icon: a worksheet turning into a PDF page.
QIcon applicationIcon();
// A cursor or icon file (.cur, .ico) as a mouse pointer, with the hot spot that a cursor file
// records (an icon's hot spot is its centre). Nothing when the file cannot be read as a picture.
std::optional<QCursor> loadPointer(const QString& hostPath);

} // namespace Pictures
