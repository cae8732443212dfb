// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// The system ANSI code page. Every call that the program makes "in its ANSI form" converts
// through here. The locale's character set on this platform is UTF-8, so that is the code page
// (Windows' code page 65001): a name in any script survives the trip exactly, combining marks
// and characters beyond the Basic Multilingual Plane included, and nothing is normalised.
//
// What the code page cannot carry becomes '?', as any failed ANSI conversion does: a lone
// surrogate on the way out, each byte that is not part of a valid UTF-8 sequence on the way in
// (a host name written by another system in another encoding). Such a '?' names nothing.
namespace Ansi {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
// The text as it looks after a trip through the code page.
QString roundTrip(const QString& text);

} // namespace Ansi
