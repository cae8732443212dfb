// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QChar>

// Windows-1252, the single-byte code page that Western Windows systems use as their ANSI code
// page. It is no longer ours, but text that was stored through it must still read back as it
// did: the scrambled sample list holds one character of this table per byte. Bytes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D, which the code page leaves unassigned, map to the C1 control characters
// of the same value, as Windows maps them, so every byte round-trips.
namespace Windows1252 {

// The code of one character in the code page, 63 ('?') when the code page lacks it.
int code(QChar c);
// The character that a code (0..255) stands for.
QChar character(int code);

} // namespace Windows1252
