#pragma once

#include <QByteArray>
#include <QString>

// The system ANSI code page, Windows-1252. Every call that the program makes "in its ANSI
// form" converts through here: a character the code page lacks becomes '?' and stays '?'.
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page leaves unassigned, map to the
// C1 control characters of the same value, as Windows maps them, so every byte round-trips.
namespace Ansi {

// The code of one character in the code page, 63 ('?') when the code page lacks it.
int code(QChar c);
// The character that a code (0..255) stands for.
QChar character(int code);

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
// The text as it looks after a trip through the code page (unmappable characters become '?').
QString roundTrip(const QString& text);

} // namespace Ansi
